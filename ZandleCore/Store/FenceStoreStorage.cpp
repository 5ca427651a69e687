#include "ZandleCore/Store/FenceStore.h"

// Placeholder until managed storage lands.
namespace zandle {

void FenceStore::watchStorage(const Uuid&) {}
void FenceStore::reconcileManagedStorage(const Uuid&) {}
void FenceStore::applyManagedReconcile(const Uuid&, const std::vector<Url>&, const std::vector<FenceItem>&) {}
void FenceStore::returnStorageToDesktop(const Uuid&) {}

}  // namespace zandle
