#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include <unordered_set>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"

// Keeping each collection fence in step with its storage folder; and the file step of
// removeFence.
namespace zandle {
namespace {

// Every entry of `folder`, hidden ones included, in listing order; empty when it cannot be read.
std::vector<Url> allEntries(const Url& folder) {
    std::vector<Url> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.push_back(folder / std::string(name));
    }
    ::closedir(dir);
    return entries;
}

bool isRealFolder(const Url& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves every entry of a storage folder to the Desktop with the usual safe moves, then removes
// the folder if that emptied it. A storage folder (or FencedItems) that is a symbolic link is
// never followed: whatever it points to is not ours.
void returnEntriesToDesktop(const Url& storageRoot, const Url& folder, const Url& desktop) {
    if (!isRealFolder(storageRoot) || !isRealFolder(folder)) return;
    const auto entries = allEntries(folder);
    if (!entries.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(desktop, ignored);
    }
    for (const auto& entry : entries) {
        // A move under way into or out of this folder keeps its work here; it is that move's.
        if (SafeMove::isWorkFolderName(entry.filename().string())) continue;
        FileError error;
        SafeMove::moveIntoFolder(entry, desktop, error);  // a failure leaves the entry in the folder
    }
    ::rmdir(folder.c_str());  // only when empty: an entry that could not move keeps its folder
}

}  // namespace

void FenceStore::watchStorage(const Uuid& fenceID) {
    const Url folder = itemsDirectory(fenceID);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (auto it = watchers_.find(fenceID); it != watchers_.end()) it->second->stop();
    std::weak_ptr<FenceStore> weak = weak_from_this();
    auto watcher = FolderWatcher::create(
        folder,
        [weak, fenceID] {
            auto store = weak.lock();
            if (!store) return;
            store->mainQueue().post([weak, fenceID] {
                if (auto s = weak.lock()) s->reconcileManagedStorage(fenceID);
            });
        },
        mainQueue_);
    watcher->start();
    watchers_[fenceID] = std::move(watcher);
}

void FenceStore::reconcileManagedStorage(const Uuid& fenceID) {
    const Fence* fence = firstFence(fenceID);
    if (!fence || fence->source.isFolder()) return;
    // The folder was deleted (and perhaps made again by a later move into it): watch it again.
    if (auto it = watchers_.find(fenceID); it != watchers_.end() && it->second->isLost()) it->second->start();
    const Url folder = itemsDirectory(fenceID);
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, folder, fenceID] {
        std::vector<Url> files;
        for (auto& entry : allEntries(folder))
            if (entry.filename().string().front() != '.') files.push_back(std::move(entry));
        std::vector<FenceItem> built;
        if (auto store = weak.lock()) built = store->buildItems(files, fenceID);
        mainQueue->post([weak, fenceID, files = std::move(files), built = std::move(built)] {
            if (auto store = weak.lock()) store->applyManagedReconcile(fenceID, files, built);
        });
    });
}

// A managed item stays while its file is a visible entry directly in the storage folder. Its
// bookmark is resolved now, on the main thread, so an item whose file arrived after `files` was
// listed (the add/reconcile race) is kept rather than dropped and re-added with a new id.
void FenceStore::applyManagedReconcile(const Uuid& fenceID, const std::vector<Url>& files,
                                       const std::vector<FenceItem>& built) {
    const Fence* fence = firstFence(fenceID);
    if (!fence || !fence->source.itemList()) return;
    const std::string folder = PathRules::standardized(itemsDirectory(fenceID));
    std::unordered_set<std::string> listed;
    for (const auto& file : files) listed.insert(PathRules::standardized(file));

    std::vector<FenceItem> kept;
    std::unordered_set<std::string> present;
    bool changed = false;
    for (const auto& item : *fence->source.itemList()) {
        const auto url = BookmarkResolver::resolve(item.bookmark);
        const std::string path = url ? PathRules::standardized(*url) : std::string();
        if (!item.managed) {
            kept.push_back(item);
            if (url) present.insert(path);
            continue;
        }
        const Url standardized(path);
        const bool directlyInFolder = url && standardized.parent_path().string() == folder &&
                                      standardized.filename().string().front() != '.';
        if (url && (listed.count(path) || directlyInFolder) && path.rfind(folder + "/", 0) == 0) {
            kept.push_back(item);
            present.insert(path);
        } else {
            changed = true;
        }
    }
    for (const auto& item : built) {
        const auto url = BookmarkResolver::resolve(item.bookmark);
        if (!url || present.count(PathRules::standardized(*url))) continue;
        kept.push_back(item);
        changed = true;
    }
    if (!changed) return;
    mutateDocument([&](FenceDocument&) {
        if (Fence* f = firstFence(fenceID)) f->source = FenceSource::items(std::move(kept));
    });
    touch();
}

void FenceStore::returnStorageToDesktop(const Uuid& fenceID) {
    const Url storageRoot = directory_ / "FencedItems";
    const Url folder = itemsDirectory(fenceID);
    const Url desktop = systemFolders().desktop;
    ioQueue().async([storageRoot, folder, desktop] { returnEntriesToDesktop(storageRoot, folder, desktop); });
}

// Storage folders that no fence owns hold files nothing shows: a removal that a crash cut short,
// or a fence removed keeping its files. They go back to the Desktop, where they came from.
void FenceStore::recoverStrandedStorage() {
    std::set<std::string> owned;
    for (const auto& f : document_.fences) owned.insert(f.id.toString());
    std::vector<Url> portalFolders;
    for (const auto& f : document_.fences)
        if (const auto* folder = f.source.folderRef())
            if (auto url = BookmarkResolver::resolve(folder->bookmark)) portalFolders.push_back(*url);
    const Url storageRoot = directory_ / "FencedItems";
    const Url desktop = systemFolders().desktop;
    ioQueue().async([owned, portalFolders, storageRoot, desktop] {
        SafeMove::recoverUnfinishedMoves(desktop);
        for (const auto& folder : portalFolders) SafeMove::recoverUnfinishedMoves(folder);
        if (!isRealFolder(storageRoot)) return;
        for (const auto& folder : allEntries(storageRoot)) {
            const std::string name = folder.filename().string();
            if (!isRealFolder(folder) || !Uuid::fromString(name)) continue;
            SafeMove::recoverUnfinishedMoves(folder);
            if (!owned.count(Uuid::fromString(name)->toString()))
                returnEntriesToDesktop(storageRoot, folder, desktop);
        }
    });
}

}  // namespace zandle
