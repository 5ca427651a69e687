#include "ZandleCore/Files/FolderWatcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <utility>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderListing.h"
#include "ZandleCore/Files/OwnedFd.h"
#include "ZandleCore/Runtime/WorkQueue.h"

namespace zandle {
namespace {

constexpr auto changeDelay = std::chrono::milliseconds(250);

// The directory's list of entries changed, or the directory itself was renamed or deleted (the
// vnode events write, extend, rename and delete of the platform's directory sources).
constexpr std::uint32_t watchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

Path handlePath(int fd) {
    return Path("/proc/self/fd") / std::to_string(fd);
}

}  // namespace

// One inotify watch descriptor, shared by every watcher of the same directory: inotify hands out
// one watch per inode, so the kernel watch is removed only when its last watcher lets go.
struct WatchEntry {
    int wd = -1;
    std::atomic<bool> alive{true};  // false once removed or reported IN_IGNORED (directory gone)
    std::vector<std::pair<FolderWatcher*, std::weak_ptr<FolderWatcher>>> subscribers;
};

// One inotify instance and one reader thread for the whole process; the thread blocks in read(),
// nothing polls. Opening steps run on one serial queue so that a slow file system cannot hold up
// event delivery. Never destroyed: a blocked reader at exit is harmless.
struct FolderWatcher::Hub {
    int fd = -1;
    std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<WatchEntry>> entries;
    WorkQueue opener{1};

    static Hub& shared() {
        static Hub* hub = new Hub();
        return *hub;
    }

    Hub() {
        fd = ::inotify_init1(IN_CLOEXEC);
        if (fd >= 0) std::thread([this] { readLoop(); }).detach();
    }

    // Adds `watcher` to the watch of `path` (the kernel's, shared when the directory is already
    // watched). Returns the entry, or nothing with errno set.
    std::shared_ptr<WatchEntry> subscribe(const Path& path, FolderWatcher* watcher,
                                          std::weak_ptr<FolderWatcher> weak) {
        std::lock_guard lock(mutex);
        if (fd < 0) {
            errno = EMFILE;
            return nullptr;
        }
        const int wd = ::inotify_add_watch(fd, path.c_str(), watchMask);
        if (wd < 0) return nullptr;
        auto& entry = entries[wd];
        if (!entry || !entry->alive) {
            entry = std::make_shared<WatchEntry>();
            entry->wd = wd;
        }
        entry->subscribers.emplace_back(watcher, std::move(weak));
        return entry;
    }

    void unsubscribe(const std::shared_ptr<WatchEntry>& entry, FolderWatcher* watcher) {
        std::lock_guard lock(mutex);
        std::erase_if(entry->subscribers, [&](const auto& s) { return s.first == watcher; });
        if (!entry->alive || !entry->subscribers.empty()) return;
        entry->alive = false;
        ::inotify_rm_watch(fd, entry->wd);
        if (auto it = entries.find(entry->wd); it != entries.end() && it->second == entry) entries.erase(it);
    }

    void readLoop() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            dispatchBatch(buffer, static_cast<std::size_t>(n));
        }
    }

    // One read is one batch: every watcher with an event in it gets one onChange 0.25 s later,
    // and learns the names of the entries the batch was about.
    void dispatchBatch(const char* buffer, std::size_t size) {
        struct Touched {
            std::vector<std::string> names;
            bool everything = false;  // an event on the directory itself, or without a name
        };
        std::unordered_map<int, Touched> touched;
        bool overflow = false;
        std::vector<int> ignored;
        for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) overflow = true;
            if (event->wd < 0) continue;
            Touched& t = touched[event->wd];
            constexpr std::uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
            if (event->len > 0 && event->name[0] != '\0' && (event->mask & entryEvents) && !t.everything) {
                if (t.names.size() < changedNamesLimit)
                    t.names.emplace_back(event->name);
                else
                    t.everything = true;
            } else {
                t.everything = true;
            }
            if (event->mask & IN_IGNORED) ignored.push_back(event->wd);
        }
        std::vector<std::pair<std::weak_ptr<FolderWatcher>, const Touched*>> targets;
        {
            std::lock_guard lock(mutex);
            for (const auto& [wd, entry] : entries) {
                const auto found = touched.find(wd);
                if (!overflow && found == touched.end()) continue;
                const Touched* what = overflow ? nullptr : &found->second;
                for (const auto& s : entry->subscribers) targets.emplace_back(s.second, what);
            }
            for (int wd : ignored) {
                // The kernel dropped the watch (directory deleted, file system unmounted).
                if (auto it = entries.find(wd); it != entries.end()) {
                    it->second->alive = false;
                    entries.erase(it);
                }
            }
        }
        // Outside the lock: the last reference to a watcher may go here and its destructor
        // unsubscribes.
        for (auto& [weak, what] : targets)
            if (auto watcher = weak.lock())
                watcher->postChange(what && !what->everything ? &what->names : nullptr);
    }
};

struct FolderWatcher::Watch {
    std::mutex mutex;
    std::uint64_t generation = 0;  // bumped by start() and stop(): an older opening step does nothing
    std::shared_ptr<WatchEntry> entry;
    bool failed = false;  // the last opening step could not watch the directory
    std::atomic<int> fd{-1};
    OwnedFd handle;                    // the directory held open (O_PATH) while following moves
    std::atomic<bool> pending{false};  // a call of onChange is scheduled and has not run yet
    std::mutex changesMutex;           // guards the two below (reader thread and takeChanges)
    bool everythingChanged = false;
    std::vector<std::string> changedNames;
};

std::shared_ptr<FolderWatcher> FolderWatcher::create(Path url, std::function<void()> onChange,
                                                     std::shared_ptr<MainQueue> mainQueue,
                                                     bool followsMoves) {
    return std::shared_ptr<FolderWatcher>(
        new FolderWatcher(std::move(url), std::move(onChange), std::move(mainQueue), followsMoves));
}

FolderWatcher::FolderWatcher(Path url, std::function<void()> onChange, std::shared_ptr<MainQueue> mainQueue,
                             bool followsMoves)
    : url_(std::move(url)),
      onChange_(std::move(onChange)),
      mainQueue_(std::move(mainQueue)),
      followsMoves_(followsMoves),
      watch_(std::make_unique<Watch>()) {}

FolderWatcher::~FolderWatcher() {
    stop();
}

void FolderWatcher::detachLocked() {
    watch_->handle.reset();
    if (!watch_->entry) return;
    Hub::shared().unsubscribe(watch_->entry, this);
    watch_->entry.reset();
}

void FolderWatcher::start(bool reportOnceWatching) {
    std::uint64_t generation;
    {
        std::lock_guard lock(watch_->mutex);
        generation = ++watch_->generation;
        detachLocked();
    }
    std::weak_ptr<FolderWatcher> weak = weak_from_this();
    Hub::shared().opener.async([weak, generation, reportOnceWatching] {
        auto self = weak.lock();
        if (!self) return;
        self->openAndResume(generation);
        if (reportOnceWatching && !self->isLost()) self->postChange();
    });
}

void FolderWatcher::stop() {
    std::lock_guard lock(watch_->mutex);
    ++watch_->generation;  // an opening step still queued finds itself outdated
    watch_->failed = false;
    detachLocked();
}

// The watcher's mutex is held across the opening so that a stop() either comes first (and this
// step does nothing) or comes after (and removes what this step made).
void FolderWatcher::openAndResume(std::uint64_t generation) {
    std::lock_guard lock(watch_->mutex);
    if (generation != watch_->generation) return;
    detachLocked();
    std::shared_ptr<WatchEntry> entry;
    if (followsMoves_) {
        // The watch is taken through the handle, so both are surely the same directory.
        watch_->handle.reset(::open(url_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (watch_->handle) {
            entry = Hub::shared().subscribe(handlePath(watch_->handle.get()), this, weak_from_this());
            if (!entry) entry = Hub::shared().subscribe(url_, this, weak_from_this());  // no /proc
        }
    } else {
        entry = Hub::shared().subscribe(url_, this, weak_from_this());
    }
    watch_->failed = !entry;
    if (!entry) {
        detachLocked();
        watch_->fd = -1;
        return;
    }
    watch_->fd = entry->wd;
    watch_->entry = std::move(entry);
}

void FolderWatcher::postChange(const std::vector<std::string>* names) {
    {
        std::lock_guard lock(watch_->changesMutex);
        if (!names || watch_->changedNames.size() + names->size() > changedNamesLimit) {
            watch_->everythingChanged = true;
            watch_->changedNames.clear();
        } else if (!watch_->everythingChanged) {
            watch_->changedNames.insert(watch_->changedNames.end(), names->begin(), names->end());
        }
    }
    if (watch_->pending.exchange(true)) return;  // the call already scheduled covers this batch
    // The scheduled call holds the watcher weakly: the watcher holds the queue, so a strong hold
    // would keep a watcher its owner let go (and its kernel watch) until the call ran, and a
    // queue dropped with the call still in it would never be freed, nor the watcher with it.
    mainQueue_->postAfter(changeDelay, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        // Cleared before the call: events during or after it schedule a call of their own.
        self->watch_->pending = false;
        if (self->onChange_) self->onChange_();
    });
}

FolderWatcher::Changes FolderWatcher::takeChanges() {
    Changes changes;
    {
        std::lock_guard lock(watch_->changesMutex);
        changes.everything = std::exchange(watch_->everythingChanged, false);
        changes.names = std::exchange(watch_->changedNames, {});
    }
    if (changes.everything) {
        changes.names.clear();
        return changes;
    }
    std::sort(changes.names.begin(), changes.names.end());
    changes.names.erase(std::unique(changes.names.begin(), changes.names.end()), changes.names.end());
    return changes;
}

std::optional<Path> FolderWatcher::currentLocation() const {
    std::lock_guard lock(watch_->mutex);
    if (!watch_->handle) return std::nullopt;
    struct stat st {};
    if (::fstat(watch_->handle.get(), &st) != 0 || st.st_nlink == 0) return std::nullopt;  // deleted
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(handlePath(watch_->handle.get()).c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size() || target[0] != '/') return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    return Path(target);
}

bool FolderWatcher::isLost() const {
    std::lock_guard lock(watch_->mutex);
    if (watch_->failed || (watch_->entry && !watch_->entry->alive)) return true;
    // A directory held open is not dropped by the kernel when deleted (no IN_IGNORED until the
    // handle closes): its link count tells instead.
    struct stat st {};
    return watch_->handle && ::fstat(watch_->handle.get(), &st) == 0 && st.st_nlink == 0;
}

int FolderWatcher::fd() const {
    return watch_->fd.load();
}

int FolderWatcher::sharedNotificationFd() {
    return Hub::shared().fd;
}

std::vector<FenceItem> FolderWatcher::listItems(const Path& folder) {
    return FolderListing::listItems(folder);
}

Path FolderWatcher::uniqueURL(const Path& url) {
    Path path = url.lexically_normal();
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    const Path folder = path.parent_path();
    const std::string name = path.filename().string();
    const std::string extension = BookmarkResolver::pathExtension(name);
    const std::string base = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    for (unsigned long n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!extension.empty()) candidate += "." + extension;
        struct stat st {};
        if (::lstat((folder / candidate).c_str(), &st) != 0) return folder / candidate;
    }
}

}  // namespace zandle
