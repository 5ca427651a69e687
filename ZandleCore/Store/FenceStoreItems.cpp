#include "ZandleCore/Store/FenceStore.h"

// Placeholder until the item operations land.
namespace zandle {

void FenceStore::addItems(const std::vector<Url>&, const Uuid&, bool) {}
void FenceStore::addItemsBlocking(const std::vector<Url>&, const Uuid&, bool) {}
void FenceStore::removeItem(const Uuid&, const Uuid&, bool) {}
void FenceStore::moveItem(const Uuid&, const Uuid&, std::optional<Uuid>) {}
std::vector<FenceItem> FenceStore::visibleItems(const Fence&) const { return {}; }
std::string FenceStore::resolvedName(const FenceItem& item) const { return item.fallbackName; }
std::optional<Url> FenceStore::resolvedURL(const FenceItem&) const { return std::nullopt; }
bool FenceStore::isManagedItem(const FenceItem&, const Uuid&) const { return false; }
bool FenceStore::isManagedURL(const Url&, const Uuid&) const { return false; }
Url FenceStore::itemsDirectory(const Uuid& fenceID) const { return directory_ / "FencedItems" / fenceID.toString(); }
std::vector<FenceItem> FenceStore::buildItems(const std::vector<Url>&, const Uuid&) const { return {}; }
void FenceStore::insertBuiltItems(std::vector<FenceItem>, const std::vector<Url>&, const Uuid&, bool) {}
std::optional<Url> FenceStore::moveIntoStorage(const Url&, const Uuid&, FileError&) const { return std::nullopt; }

}  // namespace zandle
