#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZandleCore/Model/FenceItem.h"
#include "ZandleCore/Runtime/MainQueue.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// Watches one directory and calls onChange on the main queue 0.25 s after each batch of events
// (entries added, removed or renamed, the directory itself renamed or deleted). Events that
// arrive while a call is already scheduled join that call's batch, so a burst of thousands of
// changes gives a few calls, not thousands. Also carries the two folder utilities every file
// move and portal listing share.
class FolderWatcher : public std::enable_shared_from_this<FolderWatcher> {
public:
    // With followsMoves the watcher also holds its directory open (O_PATH) while watching, so
    // that currentLocation() can tell where the directory went when it is moved.
    static std::shared_ptr<FolderWatcher> create(Path url, std::function<void()> onChange,
                                                 std::shared_ptr<MainQueue> mainQueue,
                                                 bool followsMoves = false);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // `reportOnceWatching`: one change is reported as soon as the watch is in place, so that a
    // listing made then misses nothing written before the watch existed.
    void start(bool reportOnceWatching = false);
    void stop();

    // True when the last opening failed or the watched directory went away (deleted, or its file
    // system unmounted): only a new start() can watch the path again.
    bool isLost() const;

    const Path& url() const { return url_; }
    // Where the watched directory is now, taken from the held handle: a path other than url()
    // after the directory was moved. Nothing when not following moves, not watching, or when the
    // directory was deleted.
    std::optional<Path> currentLocation() const;
    // What changed in the directory since the last call: the names of the entries added, removed
    // or renamed, or `everything` when they are not known (the directory itself moved or went
    // away, the kernel's event queue overflowed, more names than are worth keeping).
    struct Changes {
        bool everything = false;
        std::vector<std::string> names;  // sorted, each once
    };
    Changes takeChanges();
    // Beyond this many names a change counts as `everything`.
    static constexpr std::size_t changedNamesLimit = 256;

    // The watch descriptor of the last opening (shared by every watcher of the same directory): -1
    // before the first opening attempt, negative after a failed one; kept after stop().
    int fd() const;

    // The folder's visible entries (names not beginning with ".") one level deep, in the file
    // manager's order, as fresh unmanaged items. Empty when the folder cannot be listed.
    static std::vector<FenceItem> listItems(const Path& folder);
    // The first free "name N.ext" (N = 2, 3, …) beside a URL whose name is taken.
    static Path uniqueURL(const Path& url);

    // The one inotify descriptor shared by every watcher (-1 until the first watcher starts), so
    // tests and diagnostics can read its watches from /proc/self/fdinfo.
    static int sharedNotificationFd();

    struct Hub;  // the shared inotify instance and its reader thread (FolderWatcher.cpp)

private:
    FolderWatcher(Path url, std::function<void()> onChange, std::shared_ptr<MainQueue> mainQueue,
                  bool followsMoves);
    void openAndResume(std::uint64_t generation);  // on the hub's opening queue
    void detachLocked();                           // with watch_->mutex held
    // From the hub's reader thread: `names` changed (nothing: not known which).
    void postChange(const std::vector<std::string>* names = nullptr);

    Path url_;
    std::function<void()> onChange_;
    std::shared_ptr<MainQueue> mainQueue_;
    bool followsMoves_ = false;
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace zandle
