#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Files/BookmarkFormat.h"
#include "ZandleCore/Files/FileStamp.h"
#include "ZandleCore/Files/MountTable.h"
#include "ZandleCore/Files/OwnedFd.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The one way file references are made and followed. A bookmark is opaque, versioned bytes
// (BookmarkFormat): the absolute path and, for "/", each ancestor and the item, device, inode and
// birth time. Resolution follows ResolutionWalk: the recorded path if it still names the recorded
// object, else a walk from "/" that follows renames and replacing saves, else nothing. Never
// mounts, never prompts. Stateless; safe from any thread.
namespace BookmarkResolver {

using zandle::automountPointsIn;
using zandle::FileStamp;
using zandle::fileStamp;
using zandle::MountPoints;
using zandle::mountPointsIn;
using zandle::setBirthTimesReadable;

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

// How many resolutions this process has made (for tests and benchmarks that count them).
std::uint64_t resolutionCount();

// The path extension as Foundation reads it: the part after the last "." of the last component,
// empty when there is none or the only "." leads the name.
std::string pathExtension(std::string_view fileName);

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
    mutable OwnedFd folder_;          // held open from the second path in it on
    mutable bool folderUnopenable_ = false;
};

// For listings: bookmarks of many entries of one folder, statting the folder's ancestors once.
// Entries are looked at relative to the open folder (`folderFd`, not owned), so that one statx per
// entry gives both what a listing compares and what its bookmark records.
class FolderBookmarker {
public:
    explicit FolderBookmarker(const Path& folder, int folderFd = -1);
    bool valid() const { return prefix_.has_value(); }
    // The folder's absolute, normal path, as its bookmarks record it (empty when not valid).
    const std::string& folderPath() const;
    std::optional<Bytes> makeBookmark(std::string_view name) const;
    // One statx of the entry (a link is not followed, nothing is mounted); nothing when it is gone.
    std::optional<ObjectStat> statEntry(const char* name) const;
    // The bookmark of an entry from its statEntry(); nothing for a name no bookmark can hold.
    std::optional<Bytes> makeBookmark(std::string_view name, const ObjectStat& stat) const;

private:
    int folderFd_ = -1;
    std::optional<BookmarkFormat::FolderPrefix> prefix_;
};

}  // namespace BookmarkResolver
}  // namespace zandle
