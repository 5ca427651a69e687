/*
 * Makes bookmarks from paths by recording the identity and birth time of every object along the
 * path, and resolves bookmarks back to paths. Resolution first checks, in one lookup, whether the
 * stored path still names the recorded item. If that fails, or the path crosses an automount
 * point, the full bookmark is decoded and walked from the root. Batch keeps one snapshot of
 * automount points and an open folder descriptor, so consecutive paths in one folder are looked up
 * relative to it. FolderBookmarker encodes a folder's prefix once for many entries.
 */
#include "ZandleCore/Files/BookmarkResolver.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>

#include "ZandleCore/Files/LauncherName.h"
#include "ZandleCore/Files/ResolutionWalk.h"

namespace zandle::BookmarkResolver {
namespace {

using BookmarkFormat::Record;
using ResolutionWalk::Resolution;

// Counts every Batch::resolvePath call, including failed ones. Relaxed ordering suffices because
// only the total is read.
std::atomic<std::uint64_t> resolutions{0};

// A relative path is made absolute against the current directory, and trailing slashes are dropped
// except for "/" itself. Failure gives an empty string, which the callers treat as no bookmark.
std::string normalizedAbsolute(const Path& url) {
    std::error_code error;
    Path path = url.is_absolute() ? url : std::filesystem::absolute(url, error);
    if (error) return {};
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.ends_with('/')) text.pop_back();
    return text;
}

// The records of "/" and of each component of `path` (absolute and normal); nothing when one
// of them does not exist.
std::optional<std::vector<Record>> recordsAlong(const std::string& path) {
    std::vector<Record> records;
    std::string prefix = "/";
    auto record = ResolutionWalk::recordAt(AT_FDCWD, "/");
    if (!record) return std::nullopt;
    records.push_back(*record);
    for (const auto& name : BookmarkFormat::splitPath(path)) {
        // "/" already ends in a slash, so the first name gives "/a" rather than "//a".
        if (!prefix.ends_with('/')) prefix.push_back('/');
        prefix.append(name);
        record = ResolutionWalk::recordAt(AT_FDCWD, prefix.c_str());
        if (!record) return std::nullopt;
        records.push_back(*record);
    }
    return records;
}

// The recorded path in one lookup, unless it passes through an automount point: then only the
// component walk, which looks at each component without mounting it.
std::optional<Resolution> resolveWith(const Bytes& bookmark, const std::vector<std::string>& automounts,
                                      std::optional<FileStamp>* stamp = nullptr,
                                      const Batch* batch = nullptr) {
    const auto peeked = BookmarkFormat::peek(bookmark);
    if (!peeked) return std::nullopt;
    if (!passesMountPoint(peeked->path, automounts)) {
        // The view from peek is not NUL-terminated, but the lookup needs a C string, so the path
        // is copied into this per-thread buffer.
        thread_local std::string path;  // a terminated copy, without an allocation per bookmark
        path.assign(peeked->path);
        const Batch::Lookup at = batch ? batch->lookupOf(path) : Batch::Lookup{AT_FDCWD, path.c_str()};
        FileStamp found;
        if (ResolutionWalk::namesRecordedObject(at.dirFd, at.name, peeked->item, stamp ? &found : nullptr)) {
            if (stamp) *stamp = found;
            // true marks that the stored path still names the recorded object.
            return Resolution{std::string(peeked->path), true};
        }
    }
    // The fallback used when the lookup fails or the path crosses an automount point.
    const auto decoded = BookmarkFormat::decode(bookmark);
    if (!decoded) return std::nullopt;
    return ResolutionWalk::walkFromRoot(*decoded);
}

bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

// "a.tar.gz" gives "gz". ".profile" gives nothing because its only dot is the first character, and
// "name." gives an empty extension.
std::string pathExtension(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(fileName.substr(dot + 1));
}

std::optional<Bytes> makeBookmark(const Path& url) {
    const std::string path = normalizedAbsolute(url);
    if (path.empty() || path.size() > BookmarkFormat::maxPathLength) return std::nullopt;
    const auto records = recordsAlong(path);
    if (!records) return std::nullopt;
    return BookmarkFormat::encode(path, *records);
}

std::uint64_t resolutionCount() {
    return resolutions.load(std::memory_order_relaxed);
}

Batch::Batch() : automounts_(MountPoints::automounts().current()) {}

// The returned name points into `path`, which must stay alive and NUL-terminated. The first path
// seen in a folder only records that folder; the second in a row opens it. A folder that could not
// be opened is not retried until the folder changes. Paths directly under "/" and paths with a
// trailing slash are always looked up whole.
Batch::Lookup Batch::lookupOf(std::string_view path) const {
    const Lookup whole{AT_FDCWD, path.data()};
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size()) return whole;
    const std::string_view folder = path.substr(0, slash);
    if (folder != folderPath_) {
        // Another folder: held only once a second path in a row lies in it.
        folder_.reset();
        folderUnopenable_ = false;
        folderPath_.assign(folder);
        return whole;
    }
    if (!folder_ && !folderUnopenable_) {
        folder_.reset(::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        folderUnopenable_ = !folder_;
    }
    if (!folder_) return whole;
    return Lookup{folder_.get(), path.data() + slash + 1};
}

std::optional<FileStamp> Batch::stampOf(const std::string& path) const {
    // Paths that cross an automount point skip lookupOf and go through fileStamp instead.
    if (passesAutomountPoint(path)) return fileStamp(path.c_str());
    const Lookup at = lookupOf(path);
    FileStamp stamp;
    if (!ResolutionWalk::recordAt(at.dirFd, at.name, &stamp)) return std::nullopt;
    return stamp;
}

std::optional<std::string> Batch::resolvePath(const Bytes& bookmark, std::optional<FileStamp>* stamp) const {
    resolutions.fetch_add(1, std::memory_order_relaxed);
    auto resolution = resolveWith(bookmark, *automounts_, stamp, this);
    if (!resolution) return std::nullopt;
    return std::move(resolution->path);
}

std::optional<Path> Batch::resolve(const Bytes& bookmark) const {
    auto path = resolvePath(bookmark);
    if (!path) return std::nullopt;
    return Path(std::move(*path));
}

bool Batch::passesAutomountPoint(std::string_view path) const {
    return passesMountPoint(path, *automounts_);
}

std::optional<Path> resolve(const Bytes& bookmark) {
    return Batch().resolve(bookmark);
}

std::optional<Refreshed> resolveRefreshing(const Bytes& bookmark) {
    const auto resolution = resolveWith(bookmark, *MountPoints::automounts().current());
    if (!resolution) return std::nullopt;
    // stale is set when only the component walk found the item, so the stored path no longer names
    // it.
    Refreshed result{Path(resolution->path), bookmark, !resolution->exact};
    // If a fresh bookmark cannot be made, the result is still returned and keeps the old bookmark.
    if (result.stale)
        if (auto fresh = makeBookmark(result.url)) result.freshBookmark = std::move(*fresh);
    return result;
}

std::string displayName(const Path& url) {
    return displayNameOfResolved(normalizedAbsolute(url));
}

std::string displayNameOfResolved(const std::string& path, const FileStamp* stamp) {
    std::string name;
    displayNameOfResolved(path, stamp, name);
    return name;
}

void displayNameOfResolved(const std::string& path, const FileStamp* stamp, std::string& name) {
    const auto slash = path.rfind('/');
    const std::string_view fileName =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    // Only a launcher has a name of its own; any other item is shown by its file name (which is
    // also what splitting off the extension and putting it back gives), so no lookup is needed.
    if (fileName.ends_with(".desktop")) {
        // A launcher is read through a link; an empty one names nothing.
        std::size_t size = 0;
        // A stamp that describes a link says nothing about the target's size, so in that case stat
        // follows the link instead.
        if (stamp && !S_ISLNK(stamp->mode)) {
            if (S_ISREG(stamp->mode)) size = stamp->size;
        } else if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            size = static_cast<std::size_t>(st.st_size);
        }
        // A zero size, or a launcher with no name of its own, falls back to the file name below.
        if (size > 0)
            if (auto entryName = launcherName(path.c_str(), size)) {
                name = std::move(*entryName);
                return;
            }
    }
    name.assign(fileName);
}

// A folderFd below zero means entries are found through the path. If the path or its records
// cannot be made, prefix_ stays empty and every makeBookmark returns nothing.
FolderBookmarker::FolderBookmarker(const Path& folder, int folderFd) : folderFd_(folderFd) {
    std::string path = normalizedAbsolute(folder);
    if (path.empty()) return;
    const auto records = recordsAlong(path);
    if (!records) return;
    prefix_.emplace(std::move(path), *records);
}

const std::string& FolderBookmarker::folderPath() const {
    static const std::string none;
    return prefix_ ? prefix_->folderPath() : none;
}

// With a descriptor the entry is looked up relative to it. Otherwise the full path is built in a
// per-thread buffer.
std::optional<ObjectStat> FolderBookmarker::statEntry(const char* name) const {
    if (folderFd_ >= 0) return statObject(folderFd_, name);
    thread_local std::string path;
    path.assign(folderPath());
    if (!path.ends_with('/')) path.push_back('/');
    path.append(name);
    return statObject(AT_FDCWD, path.c_str());
}

std::optional<Bytes> FolderBookmarker::makeBookmark(std::string_view name, const ObjectStat& stat) const {
    if (!prefix_ || !isEntryName(name)) return std::nullopt;
    return prefix_->encodeEntry(name, Record{stat.stamp.identity(), stat.birth});
}

std::optional<Bytes> FolderBookmarker::makeBookmark(std::string_view name) const {
    if (!prefix_ || !isEntryName(name)) return std::nullopt;
    // `name` is a view, so a terminated copy is made for the lookup.
    const std::string terminated(name);
    const auto stat = statEntry(terminated.c_str());
    if (!stat) return std::nullopt;
    return makeBookmark(name, *stat);
}

}  // namespace zandle::BookmarkResolver
