#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"

// Folder portals.
namespace zandle {
namespace {

// The portal's folder through its bookmark; the fallback path is never used to reach it.
std::optional<Url> portalFolder(const Fence* fence) {
    if (!fence || !fence->source.isFolder()) return std::nullopt;
    return BookmarkResolver::resolve(fence->source.folderRef()->bookmark);
}

}  // namespace

void FenceStore::makePortal(const Uuid& fenceID, const Url& folder) {
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, fenceID, folder] {
        auto bookmark = BookmarkResolver::makeBookmark(folder);
        if (!bookmark) return;
        mainQueue->post([weak, fenceID, ref = FenceFolderRef{std::move(*bookmark), folder.string()}] {
            auto store = weak.lock();
            if (!store) return;
            if (store->firstFence(fenceID)) {
                store->mutateDocument(
                    [&](FenceDocument&) { store->firstFence(fenceID)->source = FenceSource::folder(ref); });
                store->touch();
            }
            store->refreshPortal(fenceID);
            store->watchPortal(fenceID);
        });
    });
}

void FenceStore::makePortalBlocking(const Uuid& fenceID, const Url& folder) {
    auto bookmark = BookmarkResolver::makeBookmark(folder);
    if (!bookmark) return;
    if (firstFence(fenceID)) {
        mutateDocument([&](FenceDocument&) {
            firstFence(fenceID)->source =
                FenceSource::folder(FenceFolderRef{std::move(*bookmark), folder.string()});
        });
        touch();
    }
    refreshPortalBlocking(fenceID);
}

void FenceStore::refreshPortal(const Uuid& fenceID) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) return;
    // The watched folder went away but the bookmark finds one again (made again under its name):
    // watch that one.
    if (auto it = watchers_.find(fenceID); it != watchers_.end() && it->second->isLost())
        watchPortal(fenceID);
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, fenceID, folder = *folder] {
        auto items = FolderWatcher::listItems(folder);
        mainQueue->post([weak, fenceID, items = std::move(items)]() mutable {
            if (auto store = weak.lock()) store->setPortalContents(fenceID, std::move(items));
        });
    });
}

void FenceStore::refreshPortalBlocking(const Uuid& fenceID) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) return;
    setPortalContents(fenceID, FolderWatcher::listItems(*folder));
}

void FenceStore::watchPortal(const Uuid& fenceID) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) return;  // an older watcher for the id stays as it is
    if (auto it = watchers_.find(fenceID); it != watchers_.end()) it->second->stop();
    std::weak_ptr<FenceStore> weak = weak_from_this();
    auto watcher = FolderWatcher::create(
        *folder,
        [weak, fenceID] {
            auto store = weak.lock();
            if (!store) return;
            store->mainQueue().post([weak, fenceID] {
                if (auto s = weak.lock()) s->refreshPortal(fenceID);
            });
        },
        mainQueue_);
    watcher->start();
    watchers_[fenceID] = std::move(watcher);
}

void FenceStore::startWatchingAllPortals() {
    std::vector<std::pair<Uuid, bool>> fences;
    for (const auto& f : document_.fences) fences.emplace_back(f.id, f.source.isFolder());
    for (const auto& [id, isFolder] : fences) {
        if (isFolder) {
            refreshPortal(id);
            watchPortal(id);
        } else {
            watchStorage(id);
        }
    }
}

void FenceStore::moveIntoPortal(const Uuid& fenceID, const std::vector<Url>& urls) {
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

std::map<Url, FileError> FenceStore::moveIntoPortalBlocking(const Uuid& fenceID,
                                                            const std::vector<Url>& urls) {
    const auto folder = portalFolder(firstFence(fenceID));
    if (!folder) {
        std::map<Url, FileError> failures;
        for (const auto& url : urls) failures[url] = FileError::generic();
        return failures;
    }
    auto failures = performMove(urls, *folder);
    refreshPortalBlocking(fenceID);
    return failures;
}

std::map<Url, FileError> FenceStore::performMove(const std::vector<Url>& urls, const Url& folder) {
    std::map<Url, FileError> failures;
    const std::string target = PathRules::standardized(folder);
    for (const auto& url : urls) {
        if (Url(PathRules::standardized(url)).parent_path().string() == target) continue;  // already there
        FileError error;
        if (!SafeMove::moveIntoFolder(url, folder, error)) failures[url] = error;
    }
    return failures;
}

}  // namespace zandle
