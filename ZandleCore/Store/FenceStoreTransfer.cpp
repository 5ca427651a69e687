#include <algorithm>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Runtime/Diagnostics.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"

// Moving an item from one fence to another. The file reaches the target first; only then does the
// item leave its source. When the target step fails, or the target is gone by the time the file
// got there, the file goes back and the item stays where it was: a file is never left in no fence.
namespace zandle {
namespace {

const FenceItem* findItem(const Fence* fence, const Uuid& itemID) {
    if (!fence || !fence->source.itemList()) return nullptr;
    const auto& items = *fence->source.itemList();
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const FenceItem& i) { return i.id == itemID; });
    return it == items.end() ? nullptr : &*it;
}

std::optional<Path> portalFolderOf(const Fence* fence) {
    if (!fence || !fence->source.isFolder()) return std::nullopt;
    return BookmarkResolver::resolve(fence->source.folderRef()->bookmark);
}

// What the background step did with the file.
struct TransferStep {
    std::optional<Path> location;     // where the file is now; nothing when the move was refused
    bool moved = false;              // the file left its place (and may have to go back)
    std::optional<FenceItem> built;  // the target's new item (collection targets)
};

// An item for a file, as adding it would build it (bookmark of where it is now, name it had).
std::optional<FenceItem> itemFor(const Path& location, const Path& namedAs, bool managed) {
    auto bookmark = BookmarkResolver::makeBookmark(location);
    if (!bookmark) return std::nullopt;
    FenceItem item;
    item.id = Uuid::random();
    item.bookmark = std::move(*bookmark);
    item.fallbackName = BookmarkResolver::displayName(namedAs);
    item.addedAt = std::chrono::system_clock::now();
    item.managed = managed;
    return item;
}

// The target went away while the file was on its way: the file goes back beside where it came
// from, and the source fence is made to refer to it again wherever it ended up.
void returnTransferredFile(const std::shared_ptr<FenceStore>& store,
                           const std::shared_ptr<MainQueue>& mainQueue, const Path& location,
                           const Path& origin, const Uuid& fenceID, const Uuid& itemID) {
    std::weak_ptr<FenceStore> weak = store;
    store->ioQueue().async([weak, mainQueue, location, origin, fenceID, itemID] {
        // A removed fence's files go back to the Desktop; one that went with them is not ours to move.
        if (!SafeMove::entryExists(location)) return;
        Path now = location;
        FileError error;
        if (!SafeMove::moveItem(location, origin))
            now = origin;
        else if (auto moved = SafeMove::moveIntoFolder(location, origin.parent_path(), error))
            now = *moved;
        auto store = weak.lock();
        if (!store) return;
        auto replacement = itemFor(now, origin, store->isManagedURL(now, fenceID));
        store.reset();  // never the last owner on this thread while posting
        if (!replacement) return;
        mainQueue->post([weak, fenceID, itemID, now, replacement = std::move(*replacement)] {
            auto store = weak.lock();
            if (!store) return;
            const auto fence = store->fence(fenceID);
            if (!fence || !fence->source.itemList()) return;
            const std::string path = PathRules::standardized(now);
            for (const auto& item : *fence->source.itemList()) {
                const auto url = BookmarkResolver::resolve(item.bookmark);
                if (url && PathRules::standardized(*url) == path) return;  // still referred to
            }
            // The old item no longer finds the file (it came back under another name or across
            // file systems): the replacement takes its place, or the end when it is gone.
            store->updateFence(fenceID, [&](Fence& f) {
                auto& items = *f.source.itemList();
                const auto it = std::find_if(items.begin(), items.end(),
                                             [&](const FenceItem& i) { return i.id == itemID; });
                if (it != items.end())
                    *it = replacement;
                else
                    items.push_back(replacement);
            });
        });
    });
}

}  // namespace

void FenceStore::transferItem(const Uuid& itemID, const Uuid& fromFenceID, const Uuid& toFenceID) {
    if (fromFenceID == toFenceID) return;
    const Fence* source = firstFence(fromFenceID);
    if (!source || source->source.isFolder()) return;  // items of a portal are not transferred
    const FenceItem* item = findItem(source, itemID);
    if (!item) return;
    const auto url = BookmarkResolver::resolve(item->bookmark);
    if (!url) return;  // a file that cannot be found stays an item of its fence
    const Fence* target = firstFence(toFenceID);
    if (!target) return;
    const bool intoPortal = target->source.isFolder();
    const auto portal = portalFolderOf(target);
    if (intoPortal && !portal) return;  // the portal's folder is gone: nothing moves

    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, itemID, fromFenceID, toFenceID, from = *url, portal] {
        auto store = weak.lock();
        if (!store) return;
        TransferStep step;
        FileError error;
        if (portal) {
            if (Path(PathRules::standardized(from)).parent_path().string() ==
                PathRules::standardized(*portal)) {
                step.location = from;  // already in the portal's folder
            } else if ((step.location = SafeMove::moveIntoFolder(from, *portal, error))) {
                step.moved = true;
            }
        } else if (PathRules::isLeftInPlace(from) || store->isManagedURL(from, toFenceID)) {
            step.location = from;
        } else if ((step.location = store->moveIntoStorage(from, toFenceID, error))) {
            step.moved = true;
        } else {
            diagnose("moveIntoStorage failed for " + Path(PathRules::standardized(from)).filename().string() +
                     ": " + error.description);
        }
        if (step.location && !portal) {
            step.built = itemFor(*step.location, from, store->isManagedURL(*step.location, toFenceID));
            if (!step.built) {
                // No item can be made for it in the target: it goes back to its fence.
                if (step.moved) SafeMove::moveItem(*step.location, from);
                step.location.reset();
            }
        }
        store.reset();  // never the last owner on this thread while posting
        mainQueue->post([weak, mainQueue, itemID, fromFenceID, toFenceID, from, portal,
                         step = std::move(step)]() mutable {
            auto store = weak.lock();
            if (!store || !step.location) return;  // refused: the item stays where it was
            const Fence* target = store->firstFence(toFenceID);
            const bool targetHolds =
                portal ? portalFolderOf(target) == portal : (target && !target->source.isFolder());
            if (targetHolds) {
                if (portal)
                    store->refreshPortal(toFenceID);
                else
                    store->insertBuiltItems({std::move(*step.built)}, {from}, toFenceID, true);
                store->removeItem(itemID, fromFenceID, false);
                return;
            }
            if (step.moved)
                returnTransferredFile(store, mainQueue, *step.location, from, fromFenceID, itemID);
        });
    });
}

}  // namespace zandle
