#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Runtime/Diagnostics.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"

// Keeping each collection fence in step with its storage folder; and the file step of
// removeFence.
namespace zandle {
namespace {

// Every entry of `folder`, hidden ones included, in listing order; empty when it cannot be read.
std::vector<Path> allEntries(const Path& folder) {
    std::vector<Path> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.push_back(folder / std::string(name));
    }
    ::closedir(dir);
    return entries;
}

bool isRealFolder(const Path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A storage folder whose files are on their way back to the Desktop has a hidden marker beside it
// in FencedItems. It outlives a crash, so the next start finishes the return; a storage folder
// that no fence owns and has no marker was kept on purpose and stays as it is. Beside rather than
// inside, so the folder goes before its marker and a crash in between leaves only the marker.
constexpr std::string_view returnMarkerPrefix = ".zandle-returning-";

Path returnMarker(const Path& folder) {
    return folder.parent_path() / (std::string(returnMarkerPrefix) + folder.filename().string());
}

bool isMarkedForReturn(const Path& folder) {
    struct stat st {};
    return ::lstat(returnMarker(folder).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes the marker of `folder` and flushes it and FencedItems. Returns 0 or the errno. It holds
// the folder's name, which says what it is to anyone who looks.
int writeReturnMarker(const Path& folder) {
    const int root = ::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return errno;
    int error = 0;
    const std::string name = returnMarker(folder).filename().string();
    const int fd = ::openat(root, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        const std::string text = folder.filename().string() + "\n";
        std::size_t written = 0;
        while (!error && written < text.size()) {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            else if (n == 0 || errno != EINTR)
                error = n == 0 ? EIO : errno;
        }
        if (!error && ::fsync(fd) != 0) error = errno;
        ::close(fd);
    }
    if (!error && ::fsync(root) != 0) error = errno;
    ::close(root);
    return error;
}

// Moves every entry of a storage folder to the Desktop with the usual safe moves, then removes
// the folder if that emptied it. A storage folder (or FencedItems) that is a symbolic link is
// never followed: whatever it points to is not ours.
void returnEntriesToDesktop(const Path& storageRoot, const Path& folder, const Path& desktop) {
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
    // Only when empty: an entry that could not move keeps its folder, and its marker so that the
    // next start tries again.
    if (::rmdir(folder.c_str()) == 0) ::unlink(returnMarker(folder).c_str());
}

}  // namespace

void FenceStore::watchStorage(const Uuid& fenceID, bool reconcileOnceWatching) {
    const Path folder = itemsDirectory(fenceID);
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
    watcher->start(reconcileOnceWatching);
    watchers_[fenceID] = std::move(watcher);
}

void FenceStore::reconcileManagedStorage(const Uuid& fenceID) {
    const Fence* fence = firstFence(fenceID);
    if (!fence || fence->source.isFolder()) return;
    // The folder was deleted (and perhaps made again by a later move into it): watch it again.
    if (auto it = watchers_.find(fenceID); it != watchers_.end() && it->second->isLost()) it->second->start();
    const Path folder = itemsDirectory(fenceID);
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, folder, fenceID] {
        std::vector<Path> files;
        // Hidden files the user put there are items like any other; the moves' own work folders never.
        for (auto& entry : allEntries(folder))
            if (!SafeMove::isWorkFolderName(entry.filename().string())) files.push_back(std::move(entry));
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
void FenceStore::applyManagedReconcile(const Uuid& fenceID, const std::vector<Path>& files,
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
        const Path standardized(path);
        const bool directlyInFolder = url && standardized.parent_path().string() == folder &&
                                      !SafeMove::isWorkFolderName(standardized.filename().string());
        if (url && (listed.count(path) || directlyInFolder) && path.starts_with(folder + "/")) {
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
    mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
        if (Fence* f = firstFence(fenceID)) f->source = FenceSource::items(std::move(kept));
    });
    touch();
}

void FenceStore::returnStorageToDesktop(const Uuid& fenceID) {
    const Path storageRoot = directory_ / "FencedItems";
    const Path folder = itemsDirectory(fenceID);
    const Path desktop = systemFolders().desktop;
    ioQueue().async([storageRoot, folder, desktop] { returnEntriesToDesktop(storageRoot, folder, desktop); });
}

bool FenceStore::markStorageForReturn(const Uuid& fenceID) {
    const Path folder = itemsDirectory(fenceID);
    if (!isRealFolder(folder.parent_path()) || !isRealFolder(folder)) return false;  // nothing to return
    if (const int error = writeReturnMarker(folder)) {
        diagnose("could not mark " + folder.string() + " for return to the Desktop: " + std::strerror(error));
        return false;
    }
    return true;
}

// A marked storage folder that no fence owns holds the files of a removal that a crash cut short:
// they go back to the Desktop, where they came from. An unmarked one was left behind on purpose
// (a fence removed keeping its files) and stays as it is. The marker of a fence that still exists
// (a crash before its removal was saved) is stale: the folder stays that fence's storage.
void FenceStore::recoverStrandedStorage() {
    std::set<std::string> owned;
    for (const auto& f : document_.fences) owned.insert(f.id.toString());
    // On the main thread, so that a removeFence after this call keeps the marker it writes.
    if (isRealFolder(directory_ / "FencedItems"))
        for (const auto& f : document_.fences)
            if (const Path folder = itemsDirectory(f.id); isMarkedForReturn(folder))
                ::unlink(returnMarker(folder).c_str());
    std::vector<Path> portalFolders;
    for (const auto& f : document_.fences)
        if (const auto* folder = f.source.folderRef())
            if (auto url = BookmarkResolver::resolve(folder->bookmark)) portalFolders.push_back(*url);
    const Path storageRoot = directory_ / "FencedItems";
    const Path desktop = systemFolders().desktop;
    ioQueue().async([owned, portalFolders, storageRoot, desktop] {
        SafeMove::recoverUnfinishedMoves(desktop);
        for (const auto& folder : portalFolders) SafeMove::recoverUnfinishedMoves(folder);
        if (!isRealFolder(storageRoot)) return;
        for (const auto& entry : allEntries(storageRoot)) {
            const std::string name = entry.filename().string();
            if (name.starts_with(returnMarkerPrefix)) {
                // A return that finished but for its marker.
                const std::string folderName = name.substr(returnMarkerPrefix.size());
                const auto id = Uuid::fromString(folderName);
                struct stat st {};
                if (id && !owned.count(id->toString()) &&
                    ::lstat((storageRoot / folderName).c_str(), &st) != 0 && errno == ENOENT)
                    ::unlink(entry.c_str());
                continue;
            }
            if (!isRealFolder(entry) || !Uuid::fromString(name)) continue;
            SafeMove::recoverUnfinishedMoves(entry);
            if (!owned.count(Uuid::fromString(name)->toString()) && isMarkedForReturn(entry))
                returnEntriesToDesktop(storageRoot, entry, desktop);
        }
    });
}

}  // namespace zandle
