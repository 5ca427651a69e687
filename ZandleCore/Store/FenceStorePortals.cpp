#include "ZandleCore/Store/FenceStore.h"

// Placeholder until folder portals land.
namespace zandle {

void FenceStore::makePortal(const Uuid&, const Url&) {}
void FenceStore::makePortalBlocking(const Uuid&, const Url&) {}
void FenceStore::refreshPortal(const Uuid&) {}
void FenceStore::refreshPortalBlocking(const Uuid&) {}
void FenceStore::startWatchingAllPortals() {}
void FenceStore::moveIntoPortal(const Uuid&, const std::vector<Url>&) {}
std::map<Url, FileError> FenceStore::moveIntoPortalBlocking(const Uuid&, const std::vector<Url>&) { return {}; }
void FenceStore::watchPortal(const Uuid&) {}
std::map<Url, FileError> FenceStore::performMove(const std::vector<Url>&, const Url&) { return {}; }

}  // namespace zandle
