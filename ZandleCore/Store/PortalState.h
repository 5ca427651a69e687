#pragma once

#include <cstdint>
#include <memory>

#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

// What the store keeps about one portal besides its published entries: at most one listing in
// flight, a dirty flag that asks for one more, and the newest listing, which lends its unchanged
// items to the next one and holds the precomputed sort orders.
struct FenceStore::PortalState {
    bool listingInFlight = false;
    bool dirty = false;       // a change came while a listing was in flight
    std::uint64_t epoch = 0;  // bumped when a listing in flight can no longer be the newest
    std::shared_ptr<const FolderListing> published;  // the listing whose items portalContents holds
    std::shared_ptr<FolderWatcher> returnWatcher;    // on the nearest ancestor while the folder is gone
};

}  // namespace zandle
