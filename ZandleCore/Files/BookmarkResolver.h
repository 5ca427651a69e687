#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The one definition of how file references are made and followed. A bookmark is opaque,
// versioned bytes:
//   "ZBM" 0x01 | u32 path length | path bytes | u32 n | n x (u64 st_dev, u64 st_ino, i64 btime s, u32 btime
//   ns)
// for "/", each ancestor and the item (btime 0 when the file system does not report it).
// Resolution: the recorded path if it still names the same inode; otherwise walk from "/" component
// by component, following renames (scan the parent for the recorded inode, accepted only with a
// matching recorded birth time, since inode numbers are reused); a component whose inode
// is gone is taken by name if something now stands there on the same volume (editors that save by
// replacing the file). A recorded mount point that is no longer one (volume not mounted) → nothing.
// Never mounts, never prompts. Stateless; safe from any thread.
namespace BookmarkResolver {

struct Refreshed {
    Path url;
    Bytes freshBookmark;
    bool stale = false;  // found somewhere else than recorded (or replaced): freshBookmark is new
};

// Fails (nothing) for a path that does not exist.
std::optional<Bytes> makeBookmark(const Path& url);
// The item's current location, or nothing (deleted, empty or corrupt bytes, volume not mounted).
std::optional<Path> resolve(const Bytes& bookmark);
std::optional<Refreshed> resolveRefreshing(const Bytes& bookmark);
// The name to show: the file name; a .desktop launcher's localized Name= (LC_ALL / LC_MESSAGES /
// LANG); for an item that no longer exists, the last component by the extension rule.
std::string displayName(const Path& url);

// Whether birth times are read where the file system reports them (on by default). Off, every
// bookmark is made and resolved as on a file system without them (for tests).
void setBirthTimesReadable(bool readable);

// How many resolutions this process has made (for tests and benchmarks that count them).
std::uint64_t resolutionCount();

// The path extension as Foundation reads it: the part after the last "." of the last component,
// empty when there is none or the only "." leads the name.
std::string pathExtension(std::string_view fileName);

// The mount points of automounter (autofs) file systems in a /proc/self/mountinfo text ("/" left
// out); resolution never looks up a path through one of them in a single step.
std::vector<std::string> automountPointsIn(std::string_view mountinfo);
// The same for any file-system types.
std::vector<std::string> mountPointsIn(std::string_view mountinfo, const std::vector<std::string>& types);

// The mount points of some file-system types in this process's mount table, kept current without
// polling: the table is read again only when the kernel has flagged a change of it on the open
// /proc/self/mountinfo (POLLPRI), which current() looks at once, without waiting.
class MountPoints {
public:
    explicit MountPoints(std::vector<std::string> types);
    ~MountPoints();
    MountPoints(const MountPoints&) = delete;
    MountPoints& operator=(const MountPoints&) = delete;
    std::shared_ptr<const std::vector<std::string>> current();

private:
    void reload();  // under mutex_
    std::mutex mutex_;
    int fd_ = -1;
    std::vector<std::string> types_;
    std::shared_ptr<const std::vector<std::string>> points_;
};

// What shows a file unchanged at its path: a rename, a write or a replacing save changes one of
// these.
struct FileStamp {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t mtimeSec = 0, ctimeSec = 0;
    std::uint32_t mtimeNsec = 0, ctimeNsec = 0;
    std::uint32_t mode = 0;  // type and permissions, as st_mode
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
// Of the object at `path` itself (a link is not followed, nothing is mounted).
std::optional<FileStamp> fileStamp(const char* path);
// displayName() of a path resolution gave (absolute and normal already). With the stamp of the
// object at `path`, taken just before, the name needs no look at the file of its own unless it is
// a launcher with content.
std::string displayNameOfResolved(const std::string& path, const FileStamp* stamp = nullptr);
// The same into `name`, reusing its storage.
void displayNameOfResolved(const std::string& path, const FileStamp* stamp, std::string& name);

// Resolves many bookmarks (the items of a fence) against one look at the mount table, taken
// when it is made, instead of one per bookmark. Use it for one pass on one thread, then let it go.
// Items of a fence mostly share a folder: from the second path in a row in the same folder on,
// that folder is held open and each further path is looked up there, one component instead of
// the whole path walked again (a folder moved during the pass may be seen where it was).
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    std::optional<Path> resolve(const Bytes& bookmark) const;
    // The same as a path string, without making a Path. `stamp`, when given, receives the file's
    // stamp where the one-lookup step found it (else it is left empty).
    std::optional<std::string> resolvePath(const Bytes& bookmark,
                                           std::optional<FileStamp>* stamp = nullptr) const;
    // fileStamp() of an absolute, normal path, looked up like the bookmarks' paths.
    std::optional<FileStamp> stampOf(const std::string& path) const;
    // Whether looking `path` up in one step could pass through an automount point (and mount it).
    bool passesAutomountPoint(std::string_view path) const;

    // Where to look up an absolute, NUL-terminated path that passes no automount point: the held
    // folder and the last component, or the working folder and the whole path.
    struct Lookup {
        int dirFd;
        const char* name;
    };
    Lookup lookupOf(std::string_view path) const;

private:
    std::shared_ptr<const std::vector<std::string>> automounts_;
    mutable std::string folderPath_;  // the folder of the last path looked up
    mutable int folderFd_ = -1;       // held open from the second path in it on
    mutable bool folderUnopenable_ = false;
};

// What one look at a folder's entry tells: what the listing compares and what its bookmark
// records (birth time 0 where the file system does not report it or it is not read).
struct EntryStat {
    FileStamp stamp;
    std::int64_t btimeSec = 0;
    std::uint32_t btimeNsec = 0;
};

// For listings: bookmarks of many entries of one folder, statting the folder's ancestors once.
// Entries are looked at relative to the open folder (`folderFd`, not owned), so that one statx per
// entry gives both what a listing compares and what its bookmark records.
class FolderBookmarker {
public:
    explicit FolderBookmarker(const Path& folder, int folderFd = -1);
    bool valid() const { return valid_; }
    // The folder's absolute, normal path, as its bookmarks record it.
    const std::string& folderPath() const { return folderPath_; }
    std::optional<Bytes> makeBookmark(std::string_view name) const;
    // One statx of the entry (a link is not followed, nothing is mounted); nothing when it is gone.
    std::optional<EntryStat> statEntry(const char* name) const;
    // The bookmark of an entry from its statEntry(); nothing for a name no bookmark can hold.
    std::optional<Bytes> makeBookmark(std::string_view name, const EntryStat& stat) const;

private:
    bool valid_ = false;
    int folderFd_ = -1;
    std::string folderPath_;
    std::string components_;  // encoded records of "/" … folder
    std::uint32_t count_ = 0;
};

}  // namespace BookmarkResolver
}  // namespace zandle
