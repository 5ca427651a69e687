#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

// What the store keeps about one portal besides its published entries: at most one listing in
// flight, a dirty flag that asks for one more, the names changed since the last listing, and the newest
// listing, which lends its unchanged items to the next one and holds the precomputed sort orders.
struct FenceStore::PortalState {
    bool listingInFlight = false;
    bool dirty = false;  // a change came while a listing was in flight
    // What the next listing must look at: the whole folder, or only the entries of these names.
    bool everythingChanged = false;
    std::vector<std::string> changedNames;
    std::uint64_t epoch = 0;  // bumped when a listing in flight can no longer be the newest
    std::shared_ptr<const FolderListing> published;  // the listing whose items portalContents holds
    std::uint64_t publishedVersion = 0;              // portalContentsVersion when it was published
    // The listing published before, kept while `published` is an update of it, so that a viewer
    // can apply just the rows that changed.
    std::shared_ptr<const FolderListing> replaced;
    std::uint64_t replacedVersion = 0;
    std::shared_ptr<FolderWatcher> returnWatcher;  // on the nearest ancestor while the folder is gone
};

}  // namespace zandle
