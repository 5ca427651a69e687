#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderListing.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"
#include "ZandleCore/Store/PortalState.h"

// Folder portals.
namespace zandle {
namespace {

// The portal's folder through its bookmark; the fallback path is never used to reach it.
std::optional<Path> portalFolder(const Fence* fence) {
    if (!fence || !fence->source.isFolder()) return std::nullopt;
    return BookmarkResolver::resolve(fence->source.folderRef()->bookmark);
}

// A folder held open could not be unmounted, so folders on removable volumes are watched by
// path only.
bool onRemovableVolume(const Path& folder) {
    const std::string path = PathRules::standardized(folder) + "/";
    for (const char* root : {"/media/", "/run/media/", "/mnt/", "/Volumes/"})
        if (path.starts_with(root)) return true;
    return false;
}

bool isDirectory(const Path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when `watched` no longer names the directory now found at `current`.
bool movedAway(const Path& watched, const Path& current) {
    struct stat now {
    }, there{};
    if (::stat(current.c_str(), &now) != 0) return false;
    return ::stat(watched.c_str(), &there) != 0 || there.st_dev != now.st_dev || there.st_ino != now.st_ino;
}

// The closest folder above `path` that exists now ("/" at worst).
Path nearestExistingAncestor(const Path& path) {
    Path at = Path(PathRules::standardized(path)).parent_path();
    while (at.has_relative_path() && !isDirectory(at)) at = at.parent_path();
    return at;
}

}  // namespace

FenceStore::PortalState& FenceStore::portalState(const Uuid& fenceID) {
    auto& state = portalStates_[fenceID];
    if (!state) state = std::make_shared<PortalState>();
    return *state;
}

void FenceStore::makePortal(const Uuid& fenceID, const Path& folder) {
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, fenceID, folder] {
        auto bookmark = BookmarkResolver::makeBookmark(folder);
        if (!bookmark) return;
        mainQueue->post([weak, fenceID, ref = FenceFolderRef{std::move(*bookmark), folder.string()}] {
            auto store = weak.lock();
            if (!store) return;
            if (store->firstFence(fenceID)) {
                store->mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
                    store->firstFence(fenceID)->source = FenceSource::folder(ref);
                });
                store->touch();
                ++store->portalState(fenceID).epoch;  // a listing in flight may be of the old folder
            }
            store->refreshPortal(fenceID);
            store->watchPortal(fenceID);
        });
    });
}

void FenceStore::makePortalBlocking(const Uuid& fenceID, const Path& folder) {
    auto bookmark = BookmarkResolver::makeBookmark(folder);
    if (!bookmark) return;
    if (firstFence(fenceID)) {
        mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
            firstFence(fenceID)->source =
                FenceSource::folder(FenceFolderRef{std::move(*bookmark), folder.string()});
        });
        touch();
    }
    refreshPortalBlocking(fenceID);
}

// At most one listing per portal runs at a time; changes meanwhile ask for one more when it ends,
// so a burst of changes costs a few listings, and listings are published in the order made.
void FenceStore::refreshPortal(const Uuid& fenceID) {
    requestPortalListing(fenceID, true);
}

void FenceStore::requestPortalListing(const Uuid& fenceID, bool everything,
                                      const std::vector<std::string>& names) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) {
        watchForPortalReturn(fenceID);
        return;
    }
    // The watched folder went away but the bookmark finds one again (made again under its name):
    // watch that one, and list it whole once the watch is in place, since changes are known by
    // name only from then on.
    if (auto it = watchers_.find(fenceID); it != watchers_.end() && it->second->isLost()) {
        watchPortal(fenceID, true);
        everything = true;
    }
    PortalState& state = portalState(fenceID);
    if (everything || state.changedNames.size() + names.size() > FolderWatcher::changedNamesLimit) {
        state.everythingChanged = true;
        state.changedNames.clear();
    } else if (!state.everythingChanged) {
        state.changedNames.insert(state.changedNames.end(), names.begin(), names.end());
    }
    if (!state.everythingChanged && state.changedNames.empty() && state.published) return;  // nothing new
    if (state.listingInFlight) {
        state.dirty = true;
        return;
    }
    startPortalListing(fenceID, *folder);
}

// A few changed names in a listed folder are looked at one by one; anything else lists the folder
// again (reusing what did not change).
void FenceStore::startPortalListing(const Uuid& fenceID, const Path& folder) {
    PortalState& state = portalState(fenceID);
    state.listingInFlight = true;
    state.dirty = false;
    const bool whole = state.everythingChanged || !state.published || state.published->folder() != folder;
    std::vector<std::string> names = std::exchange(state.changedNames, {});
    state.everythingChanged = false;
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, fenceID, folder, whole, names = std::move(names), epoch = state.epoch,
                     previous = state.published] {
        if (weak.expired()) return;
        std::shared_ptr<const FolderListing> listing;
        if (!whole) listing = FolderListing::update(previous, names);
        if (!listing) listing = FolderListing::make(folder, previous.get());
        // The copy for portalContents is made here, not on the main thread; none when nothing
        // changed, nor for an update, whose few rows are applied to portalContents instead.
        std::optional<std::vector<FenceItem>> items;
        if (listing != previous && !(previous && listing->isUpdateOf(*previous))) items = listing->items();
        mainQueue->post(
            [weak, fenceID, epoch, listing = std::move(listing), items = std::move(items)]() mutable {
                if (auto store = weak.lock())
                    store->finishPortalListing(fenceID, epoch, std::move(listing), std::move(items));
            });
    });
}

void FenceStore::finishPortalListing(const Uuid& fenceID, std::uint64_t epoch,
                                     std::shared_ptr<const FolderListing> listing,
                                     std::optional<std::vector<FenceItem>> items) {
    const auto it = portalStates_.find(fenceID);
    if (it == portalStates_.end()) return;
    PortalState& state = *it->second;
    state.listingInFlight = false;
    const Fence* fence = firstFence(fenceID);
    if (!fence || !fence->source.isFolder()) {
        portalStates_.erase(it);  // removed, or no longer a portal: nothing shows this listing
        return;
    }
    if (epoch == state.epoch && listing != state.published)
        publishPortalListing(fenceID, std::move(listing), std::move(items));
    if (state.dirty) requestPortalListing(fenceID, false);
}

void FenceStore::publishPortalListing(const Uuid& fenceID, std::shared_ptr<const FolderListing> listing,
                                      std::optional<std::vector<FenceItem>> items) {
    PortalState& state = portalState(fenceID);
    std::shared_ptr<const FolderListing> released = std::move(state.replaced);
    state.replaced.reset();
    std::shared_ptr<const FolderListing> before = std::exchange(state.published, std::move(listing));
    const auto shown = portalContents_.find(fenceID);
    // An update of the listing shown until now: viewers may apply just its changed rows.
    const bool updatesShown = before && state.published->isUpdateOf(*before) &&
                              shown != portalContents_.end() &&
                              state.publishedVersion == portalContentsVersion(fenceID);
    std::vector<FenceItem> oldItems;
    if (updatesShown && !items) {
        // The listing's own order is portalContents': its few changed rows are applied in place.
        const auto rows = FolderListing::changesBetween(*before, *state.published, FenceSortOrder::manual);
        std::vector<FenceItem>& list = shown->second;
        for (const std::size_t row : rows->removed) list.erase(list.begin() + std::ptrdiff_t(row));
        for (const std::size_t row : rows->inserted)
            list.insert(list.begin() + std::ptrdiff_t(row), state.published->items()[row]);
        items = std::move(list);
    } else {
        if (!items) items = state.published->items();
        if (shown != portalContents_.end()) oldItems.swap(shown->second);
    }
    if (updatesShown) {
        state.replaced = std::move(before);
        state.replacedVersion = state.publishedVersion;
    }
    // The version setPortalContents gives the list, set first: the observers it tells may ask
    // for the changed rows at once.
    state.publishedVersion = lastPortalVersion_ + 1;
    setPortalContents(fenceID, std::move(*items));
    // What is replaced is released on ioQueue: freeing 10,000 items is work the main thread need
    // not do.
    if (released || before || !oldItems.empty())
        ioQueue().async(
            [released = std::move(released), before = std::move(before), oldItems = std::move(oldItems)] {});
}

std::optional<PortalContentsChange> FenceStore::portalContentsChange(const Fence& fence,
                                                                     std::uint64_t shownVersion) const {
    const auto it = portalStates_.find(fence.id);
    if (it == portalStates_.end() || !fence.source.isFolder()) return std::nullopt;
    const PortalState& state = *it->second;
    if (!state.replaced || !state.published || state.replacedVersion != shownVersion ||
        state.publishedVersion != portalContentsVersion(fence.id))
        return std::nullopt;
    auto rows = FolderListing::changesBetween(*state.replaced, *state.published, fence.sortOrder);
    if (!rows) return std::nullopt;
    PortalContentsChange change;
    change.removed = std::move(rows->removed);
    const auto& order = state.published->order(fence.sortOrder);
    const auto& items = state.published->items();
    for (const std::size_t row : rows->inserted) change.inserted.emplace_back(row, items[order[row]]);
    change.owner = state.published;
    change.rows.reserve(order.size());
    for (const std::uint32_t i : order) change.rows.push_back(&items[i]);
    return change;
}

void FenceStore::refreshPortalBlocking(const Uuid& fenceID) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) return;
    PortalState& state = portalState(fenceID);
    ++state.epoch;  // a listing still in flight is older than this one
    auto listing = FolderListing::make(*folder, state.published.get());
    auto items = listing->items();
    publishPortalListing(fenceID, std::move(listing), std::move(items));
}

std::shared_ptr<const FolderListing> FenceStore::shownPortalListing(const Fence& fence) const {
    if (!fence.source.isFolder()) return nullptr;
    const auto state = portalStates_.find(fence.id);
    const auto contents = portalContents_.find(fence.id);
    if (state == portalStates_.end() || !state->second->published || contents == portalContents_.end())
        return nullptr;
    const auto& listed = state->second->published->items();
    const auto& shown = contents->second;
    if (listed.size() != shown.size()) return nullptr;
    if (!listed.empty() && (listed.front().id != shown.front().id || listed.back().id != shown.back().id))
        return nullptr;
    return state->second->published;
}

std::optional<std::vector<FenceItem>> FenceStore::presortedPortalItems(const Fence& fence) const {
    if (const auto listing = shownPortalListing(fence)) return listing->sorted(fence.sortOrder);
    return std::nullopt;
}

void FenceStore::watchPortal(const Uuid& fenceID, bool refreshOnceWatching) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) {  // an older watcher for the id stays as it is
        watchForPortalReturn(fenceID);
        return;
    }
    if (auto it = watchers_.find(fenceID); it != watchers_.end()) it->second->stop();
    if (auto it = portalStates_.find(fenceID); it != portalStates_.end()) it->second->returnWatcher.reset();
    std::weak_ptr<FenceStore> weak = weak_from_this();
    auto watcher = FolderWatcher::create(
        *folder,
        [weak, fenceID] {
            auto store = weak.lock();
            if (!store) return;
            store->mainQueue().post([weak, fenceID] {
                if (auto s = weak.lock()) s->portalFolderChanged(fenceID);
            });
        },
        mainQueue_, !onRemovableVolume(*folder));
    watcher->start(refreshOnceWatching);
    watchers_[fenceID] = std::move(watcher);
}

// A change in the portal's folder, or to the folder itself: a folder moved elsewhere is followed
// through the watcher's handle on it, since its bookmark follows renames within one parent only.
void FenceStore::portalFolderChanged(const Uuid& fenceID) {
    const Fence* fence = firstFence(fenceID);
    if (!fence || !fence->source.isFolder()) return;
    if (auto it = watchers_.find(fenceID); it != watchers_.end()) {
        if (auto now = it->second->currentLocation(); now && movedAway(it->second->url(), *now)) {
            followMovedPortal(fenceID, *now);
            return;
        }
    }
    FolderWatcher::Changes changes;
    changes.everything = true;
    if (auto it = watchers_.find(fenceID); it != watchers_.end()) changes = it->second->takeChanges();
    requestPortalListing(fenceID, changes.everything, changes.names);
}

void FenceStore::followMovedPortal(const Uuid& fenceID, const Path& movedTo) {
    const Fence* fence = firstFence(fenceID);
    if (!fence || !fence->source.isFolder()) return;
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, fenceID, movedTo, bound = fence->source.folderRef()->bookmark] {
        auto bookmark = BookmarkResolver::makeBookmark(movedTo);
        mainQueue->post([weak, fenceID, movedTo, bound, bookmark = std::move(bookmark)] {
            auto store = weak.lock();
            if (!store) return;
            Fence* fence = store->firstFence(fenceID);
            // Bound elsewhere meanwhile: that binding stands.
            if (!fence || !fence->source.isFolder() || fence->source.folderRef()->bookmark != bound) return;
            if (bookmark) {
                store->mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
                    store->firstFence(fenceID)->source =
                        FenceSource::folder(FenceFolderRef{*bookmark, movedTo.string()});
                });
                store->touch();
                ++store->portalState(fenceID).epoch;  // a listing in flight names the old place
                // The new watch replaces the old one: list again once it is in place.
                store->watchPortal(fenceID, true);
            }
            store->refreshPortal(fenceID);
        });
    });
}

// The portal's folder is gone: watch the closest folder above it that still exists, and look
// again whenever that one changes, so a folder made again (or its parents) brings the portal back.
void FenceStore::watchForPortalReturn(const Uuid& fenceID) {
    const Fence* fence = firstFence(fenceID);
    if (!fence || !fence->source.isFolder()) return;
    const auto watcher = watchers_.find(fenceID);
    const Path lastPlace =
        watcher != watchers_.end() ? watcher->second->url() : Path(fence->source.folderRef()->fallbackPath);
    if (!lastPlace.is_absolute()) return;
    const Path ancestor = nearestExistingAncestor(lastPlace);
    PortalState& state = portalState(fenceID);
    if (state.returnWatcher && state.returnWatcher->url() == ancestor && !state.returnWatcher->isLost())
        return;
    std::weak_ptr<FenceStore> weak = weak_from_this();
    state.returnWatcher = FolderWatcher::create(
        ancestor,
        [weak, fenceID] {
            auto store = weak.lock();
            if (!store) return;
            store->mainQueue().post([weak, fenceID] {
                auto s = weak.lock();
                if (!s) return;
                const Fence* f = s->firstFence(fenceID);
                if (!f || !f->source.isFolder()) {
                    if (auto it = s->portalStates_.find(fenceID); it != s->portalStates_.end())
                        it->second->returnWatcher.reset();
                    return;
                }
                if (!portalFolder(f)) {
                    s->watchForPortalReturn(fenceID);  // perhaps a folder on the way back came first
                    return;
                }
                // Listed now, and again once the new watch is in place: what is written between
                // the two is known by no event.
                s->watchPortal(fenceID, true);
                s->refreshPortal(fenceID);
            });
        },
        mainQueue_);
    state.returnWatcher->start();
}

void FenceStore::startWatchingAllPortals() {
    std::vector<std::pair<Uuid, bool>> fences;
    for (const auto& f : document_.fences) fences.emplace_back(f.id, f.source.isFolder());
    for (const auto& [id, isFolder] : fences) {
        if (isFolder) {
            refreshPortal(id);
            watchPortal(id);
        } else {
            // Files that reached the storage folder while Zandle was not running (a crash between
            // an add's move and its save) are shown now, not at the folder's next change; the
            // reconcile runs once the watch is in place, so nothing written meanwhile is missed.
            watchStorage(id, true);
        }
    }
}

void FenceStore::moveIntoPortal(const Uuid& fenceID, const std::vector<Path>& urls) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) return;
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, fenceID, urls, folder = *folder] {
        if (weak.expired()) return;
        performMove(urls, folder);  // failures stay where they were, unreported
        mainQueue->post([weak, fenceID] {
            if (auto store = weak.lock()) store->refreshPortal(fenceID);
        });
    });
}

std::map<Path, FileError> FenceStore::moveIntoPortalBlocking(const Uuid& fenceID,
                                                            const std::vector<Path>& urls) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) {
        std::map<Path, FileError> failures;
        for (const auto& url : urls) failures[url] = FileError::generic();
        return failures;
    }
    auto failures = performMove(urls, *folder);
    refreshPortalBlocking(fenceID);
    return failures;
}

std::map<Path, FileError> FenceStore::performMove(const std::vector<Path>& urls, const Path& folder) {
    std::map<Path, FileError> failures;
    const std::string target = PathRules::standardized(folder);
    for (const auto& url : urls) {
        if (Path(PathRules::standardized(url)).parent_path().string() == target) continue;  // already there
        FileError error;
        if (!SafeMove::moveIntoFolder(url, folder, error)) failures[url] = error;
    }
    return failures;
}

}  // namespace zandle
