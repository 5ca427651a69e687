#include "ZandleCore/Files/BookmarkResolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace zandle::BookmarkResolver {
namespace {

constexpr char magic[3] = {'Z', 'B', 'M'};
constexpr std::uint8_t version = 1;
constexpr std::size_t recordSize = 8 + 8 + 8 + 4;
constexpr std::uint32_t maxPathLength = 1 << 16;
std::atomic<std::uint64_t> resolutions{0};
std::atomic<bool> birthTimesReadable{true};

// What identifies one file-system object: device, inode and (where known) birth time, which
// tells a reused inode number from the original.
struct Identity {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::int64_t btimeSec = 0;
    std::uint32_t btimeNsec = 0;

    bool sameObject(const Identity& other) const { return dev == other.dev && sameInode(other); }
    // The same object, possibly on a device that got another number (a volume mounted again).
    bool hasBirthTime() const { return btimeSec || btimeNsec; }
    bool sameInode(const Identity& other) const {
        if (ino != other.ino) return false;
        const bool bothKnown = (btimeSec || btimeNsec) && (other.btimeSec || other.btimeNsec);
        return !bothKnown || (btimeSec == other.btimeSec && btimeNsec == other.btimeNsec);
    }
};

std::optional<Identity> identityOf(const char* path, FileStamp* stamp = nullptr) {
    struct statx stx {};
    if (::statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                STATX_INO | STATX_BTIME | (stamp ? STATX_MTIME | STATX_CTIME : 0), &stx) != 0)
        return std::nullopt;
    if (stamp) {
        stamp->dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        stamp->ino = stx.stx_ino;
        stamp->mtimeSec = stx.stx_mtime.tv_sec;
        stamp->mtimeNsec = stx.stx_mtime.tv_nsec;
        stamp->ctimeSec = stx.stx_ctime.tv_sec;
        stamp->ctimeNsec = stx.stx_ctime.tv_nsec;
    }
    Identity id;
    id.dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    id.ino = stx.stx_ino;
    if ((stx.stx_mask & STATX_BTIME) && birthTimesReadable.load(std::memory_order_relaxed)) {
        id.btimeSec = stx.stx_btime.tv_sec;
        id.btimeNsec = stx.stx_btime.tv_nsec;
    }
    return id;
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void putIdentity(std::string& out, const Identity& id) {
    putU64(out, id.dev);
    putU64(out, id.ino);
    putU64(out, static_cast<std::uint64_t>(id.btimeSec));
    putU32(out, id.btimeNsec);
}

struct Reader {
    const Bytes& bytes;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t take(int n) {
        if (!ok || bytes.size() - at < static_cast<std::size_t>(n)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
        at += static_cast<std::size_t>(n);
        return v;
    }
};

// The stored path of a bookmark with a known header, the reader left just after it; nothing for
// bytes whose header or path is malformed (the path must be absolute and hold no NUL).
std::optional<std::string_view> readPath(Reader& in) {
    const Bytes& bytes = in.bytes;
    if (bytes.size() < 8 || std::memcmp(bytes.data(), magic, 3) != 0 || bytes[3] != version)
        return std::nullopt;
    in.at = 4;
    const auto pathLength = static_cast<std::uint32_t>(in.take(4));
    if (!in.ok || pathLength == 0 || pathLength > maxPathLength || bytes.size() - in.at < pathLength)
        return std::nullopt;
    const std::string_view path(reinterpret_cast<const char*>(bytes.data() + in.at), pathLength);
    in.at += pathLength;
    if (path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    return path;
}

Identity readIdentity(Reader& in) {
    Identity id;
    id.dev = in.take(8);
    id.ino = in.take(8);
    id.btimeSec = static_cast<std::int64_t>(in.take(8));
    id.btimeNsec = static_cast<std::uint32_t>(in.take(4));
    return id;
}

struct Decoded {
    std::string path;
    std::vector<std::string> names;    // the path's components below "/"
    std::vector<Identity> identities;  // "/" and then one per name
};

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        const std::size_t start = i;
        while (i < path.size() && path[i] != '/') ++i;
        if (i > start) names.emplace_back(path.substr(start, i - start));
    }
    return names;
}

std::optional<Decoded> decode(const Bytes& bytes) {
    Reader in{bytes};
    const std::optional<std::string_view> path = readPath(in);
    if (!path) return std::nullopt;
    Decoded d;
    d.path.assign(*path);
    d.names = splitPath(d.path);
    for (const auto& name : d.names)
        if (name == "." || name == "..") return std::nullopt;
    const auto count = static_cast<std::uint32_t>(in.take(4));
    if (!in.ok || count != d.names.size() + 1 || bytes.size() - in.at != count * recordSize)
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) d.identities.push_back(readIdentity(in));
    if (!in.ok) return std::nullopt;
    return d;
}

std::string normalizedAbsolute(const Url& url) {
    std::error_code error;
    Url path = url.is_absolute() ? url : std::filesystem::absolute(url, error);
    if (error) return {};
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

// Finds the entry of `folder` that is the recorded object (renamed in place).
std::optional<std::string> scanForIdentity(const std::string& folder, const Identity& wanted) {
    // Without a birth time an inode number found under another name proves nothing: file systems
    // hand a deleted file's number to the next new file in the same folder.
    if (!wanted.hasBirthTime()) return std::nullopt;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_ino != wanted.ino) continue;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string candidate = joined(folder, name);
        if (auto id = identityOf(candidate.c_str()); id && id->sameObject(wanted)) {
            found = std::string(name);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

struct Resolution {
    std::string path;
    bool exact = false;  // the recorded path still names the recorded object
};

std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal(field.substr(i + 1, 3));
            out.push_back(static_cast<char>(std::strtol(octal.c_str(), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> automountPointsIn(std::string_view text) {
    return mountPointsIn(text, {"autofs"});
}

std::vector<std::string> mountPointsIn(std::string_view text, const std::vector<std::string>& types) {
    std::vector<std::string> points;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // id parent major:minor root mount-point options [optional fields…] - type source options
        const auto separator = line.find(" - ");
        if (separator == std::string_view::npos) continue;
        const std::string_view rest = line.substr(separator + 3);
        const std::string_view type = rest.substr(0, rest.find(' '));
        if (std::find(types.begin(), types.end(), type) == types.end()) continue;
        std::size_t at = 0;
        for (int field = 0; field < 4 && at != std::string_view::npos; ++field) at = line.find(' ', at + 1);
        if (at == std::string_view::npos) continue;
        const std::size_t stop = line.find(' ', at + 1);
        if (stop == std::string_view::npos) continue;
        std::string point = unescapeMountField(line.substr(at + 1, stop - at - 1));
        if (point != "/") points.push_back(std::move(point));
    }
    return points;
}

namespace {

// The automounter's mount points: a lookup that passes through one that is not mounted would
// mount it.
MountPoints& automountPoints() {
    static MountPoints* points = new MountPoints({"autofs"});
    return *points;
}

bool isUnder(std::string_view path, const std::string& point) {
    return path == point || (path.size() > point.size() && path.compare(0, point.size(), point) == 0 &&
                             path[point.size()] == '/');
}

bool passesAny(std::string_view path, const std::vector<std::string>& points) {
    for (const auto& point : points)
        if (isUnder(path, point)) return true;
    return false;
}

// The recorded path and the item's identity, read without splitting the path or copying it: all
// the one-lookup step needs. Nothing for bytes that are not a well-formed bookmark.
struct Peeked {
    std::string_view path;
    Identity item;
};

bool hasDotComponent(std::string_view path) {
    for (std::size_t at = 0; (at = path.find("/.", at)) != std::string_view::npos; ++at) {
        const std::size_t end = path.find('/', at + 1);
        const std::string_view name = path.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
        if (name == "." || name == "..") return true;
    }
    return false;
}

std::optional<Peeked> peek(const Bytes& bytes) {
    Reader in{bytes};
    const std::optional<std::string_view> path = readPath(in);
    if (!path || hasDotComponent(*path)) return std::nullopt;
    const auto count = static_cast<std::uint32_t>(in.take(4));
    if (!in.ok || count == 0 || bytes.size() - in.at != std::size_t(count) * recordSize) return std::nullopt;
    in.at = bytes.size() - recordSize;
    return Peeked{*path, readIdentity(in)};
}

// The component walk from "/" (the one-lookup step has failed or was not allowed).
std::optional<Resolution> resolveDecoded(const Decoded& d) {
    std::string current = "/";
    auto rootId = identityOf("/");
    if (!rootId) return std::nullopt;
    std::uint64_t currentDev = rootId->dev;
    bool exact = true;
    std::map<std::uint64_t, std::uint64_t> renumbered;  // recorded device → its number now
    for (std::size_t k = 1; k < d.identities.size(); ++k) {
        const std::string& name = d.names[k - 1];
        Identity wanted = d.identities[k];
        const bool wasMountPoint = wanted.dev != d.identities[k - 1].dev;
        if (auto it = renumbered.find(wanted.dev); it != renumbered.end()) wanted.dev = it->second;
        const std::string candidate = joined(current, name);
        const auto there = identityOf(candidate.c_str());
        if (there && there->sameObject(wanted)) {
            current = candidate;
            currentDev = there->dev;
            continue;
        }
        exact = false;
        if (wasMountPoint) {
            // The root of a volume: the same volume mounted again (perhaps under another device
            // number), or nothing. A plain folder or an automounter's placeholder standing there
            // means the volume is not mounted.
            if (there && there->sameInode(wanted) && there->dev != currentDev) {
                renumbered[d.identities[k].dev] = there->dev;
                current = candidate;
                currentDev = there->dev;
                continue;
            }
            return std::nullopt;
        }
        if (auto renamed = scanForIdentity(current, wanted)) {
            current = joined(current, *renamed);
            currentDev = wanted.dev;
            continue;
        }
        // Something else under the recorded name (a replacing save) on the same volume.
        if (there && there->dev == currentDev) {
            current = candidate;
            continue;
        }
        return std::nullopt;
    }
    return Resolution{current, exact};
}

// ---- display names ----

std::string unescapeDesktopValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        switch (value[++i]) {
            case 's':
                out.push_back(' ');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case '\\':
                out.push_back('\\');
                break;
            default:
                out.push_back('\\');
                out.push_back(value[i]);
                break;
        }
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The message locale's lookup keys, most specific first (the freedesktop rules for desktop entries).
std::vector<std::string> localeKeys() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
        value = nullptr;
    }
    if (!value) return {};
    std::string locale = value;
    std::string modifier;
    if (auto at = locale.find('@'); at != std::string::npos) {
        modifier = locale.substr(at);
        locale.erase(at);
    }
    if (auto dot = locale.find('.'); dot != std::string::npos) locale.erase(dot);
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string lang = locale;
    std::string country;
    if (auto underscore = locale.find('_'); underscore != std::string::npos) {
        lang = locale.substr(0, underscore);
        country = locale.substr(underscore);
    }
    std::vector<std::string> keys;
    if (!country.empty() && !modifier.empty()) keys.push_back(lang + country + modifier);
    if (!country.empty()) keys.push_back(lang + country);
    if (!modifier.empty()) keys.push_back(lang + modifier);
    keys.push_back(lang);
    return keys;
}

std::optional<std::string> desktopEntryName(const Url& url) {
    std::ifstream in(url, std::ios::binary);
    if (!in) return std::nullopt;
    std::map<std::string, std::string, std::less<>> names;  // "" for Name, else the locale
    std::string line;
    bool inEntry = false;
    std::size_t read = 0;
    while (std::getline(in, line) && (read += line.size()) < (1 << 20)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.front() == '[') {
            if (inEntry) break;
            inEntry = text == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || text.rfind("Name", 0) != 0) continue;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(text.substr(0, equals));
        const std::string value = unescapeDesktopValue(trimmed(text.substr(equals + 1)));
        if (key == "Name")
            names.emplace("", value);
        else if (key.size() > 6 && key.substr(0, 5) == "Name[" && key.back() == ']')
            names.emplace(std::string(key.substr(5, key.size() - 6)), value);
    }
    for (const auto& key : localeKeys())
        if (auto it = names.find(key); it != names.end() && !it->second.empty()) return it->second;
    if (auto it = names.find(""); it != names.end() && !it->second.empty()) return it->second;
    return std::nullopt;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string pathExtension(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(fileName.substr(dot + 1));
}

std::optional<Bytes> makeBookmark(const Url& url) {
    const std::string path = normalizedAbsolute(url);
    if (path.empty() || path.size() > maxPathLength) return std::nullopt;
    const auto names = splitPath(path);
    std::string out(magic, 3);
    out.push_back(static_cast<char>(version));
    putU32(out, static_cast<std::uint32_t>(path.size()));
    out += path;
    putU32(out, static_cast<std::uint32_t>(names.size() + 1));
    std::string prefix = "/";
    auto id = identityOf("/");
    if (!id) return std::nullopt;
    putIdentity(out, *id);
    for (const auto& name : names) {
        prefix = joined(prefix, name);
        id = identityOf(prefix.c_str());
        if (!id) return std::nullopt;
        putIdentity(out, *id);
    }
    return Bytes(out.begin(), out.end());
}

void setBirthTimesReadable(bool readable) {
    birthTimesReadable.store(readable, std::memory_order_relaxed);
}

std::uint64_t resolutionCount() {
    return resolutions.load(std::memory_order_relaxed);
}

namespace {

// The recorded path in one lookup, unless it passes through an automount point: then only the
// component walk, which looks at each component without mounting it.
std::optional<Resolution> resolveWith(const Bytes& bookmark, const std::vector<std::string>& automounts,
                                      std::optional<FileStamp>* stamp = nullptr) {
    const auto peeked = peek(bookmark);
    if (!peeked) return std::nullopt;
    if (!passesAny(peeked->path, automounts)) {
        thread_local std::string path;  // a terminated copy, without an allocation per bookmark
        path.assign(peeked->path);
        FileStamp found;
        if (auto id = identityOf(path.c_str(), stamp ? &found : nullptr);
            id && id->sameObject(peeked->item)) {
            if (stamp) *stamp = found;
            return Resolution{std::string(peeked->path), true};
        }
    }
    const auto decoded = decode(bookmark);
    if (!decoded) return std::nullopt;
    return resolveDecoded(*decoded);
}

}  // namespace

MountPoints::MountPoints(std::vector<std::string> types) : types_(std::move(types)) {
    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    reload();
}

MountPoints::~MountPoints() {
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<const std::vector<std::string>> MountPoints::current() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        pollfd p{fd_, POLLPRI, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) reload();
    }
    return points_;
}

void MountPoints::reload() {
    std::string text;
    if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0) {
        char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    points_ = std::make_shared<const std::vector<std::string>>(mountPointsIn(text, types_));
}

Batch::Batch() : automounts_(automountPoints().current()) {}

std::optional<FileStamp> fileStamp(const char* path) {
    FileStamp stamp;
    if (!identityOf(path, &stamp)) return std::nullopt;
    return stamp;
}

std::optional<std::string> Batch::resolvePath(const Bytes& bookmark, std::optional<FileStamp>* stamp) const {
    resolutions.fetch_add(1, std::memory_order_relaxed);
    auto resolution = resolveWith(bookmark, *automounts_, stamp);
    if (!resolution) return std::nullopt;
    return std::move(resolution->path);
}

std::optional<Url> Batch::resolve(const Bytes& bookmark) const {
    auto path = resolvePath(bookmark);
    if (!path) return std::nullopt;
    return Url(std::move(*path));
}

bool Batch::passesAutomountPoint(std::string_view path) const {
    return passesAny(path, *automounts_);
}

std::optional<Url> resolve(const Bytes& bookmark) {
    return Batch().resolve(bookmark);
}

std::optional<Refreshed> resolveRefreshing(const Bytes& bookmark) {
    const auto resolution = resolveWith(bookmark, *automountPoints().current());
    if (!resolution) return std::nullopt;
    Refreshed result{Url(resolution->path), bookmark, !resolution->exact};
    if (result.stale)
        if (auto fresh = makeBookmark(result.url)) result.freshBookmark = std::move(*fresh);
    return result;
}

std::string displayName(const Url& url) {
    return displayNameOfResolved(normalizedAbsolute(url));
}

std::string displayNameOfResolved(const std::string& path) {
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only a launcher has a name of its own; any other item is shown by its file name (which is
    // also what splitting off the extension and putting it back gives), so no lookup is needed.
    if (endsWith(name, ".desktop")) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            if (auto entryName = desktopEntryName(path)) return *entryName;
    }
    return name;
}

FolderBookmarker::FolderBookmarker(const Url& folder) {
    folderPath_ = normalizedAbsolute(folder);
    if (folderPath_.empty()) return;
    const auto names = splitPath(folderPath_);
    std::string prefix = "/";
    auto id = identityOf("/");
    if (!id) return;
    putIdentity(components_, *id);
    for (const auto& name : names) {
        prefix = joined(prefix, name);
        id = identityOf(prefix.c_str());
        if (!id) return;
        putIdentity(components_, *id);
    }
    count_ = static_cast<std::uint32_t>(names.size() + 1);
    valid_ = true;
}

std::optional<Bytes> FolderBookmarker::makeBookmark(std::string_view name) const {
    if (!valid_ || name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return std::nullopt;
    const std::string path = joined(folderPath_, name);
    if (path.size() > maxPathLength) return std::nullopt;
    const auto id = identityOf(path.c_str());
    if (!id) return std::nullopt;
    std::string out(magic, 3);
    out.reserve(12 + path.size() + components_.size() + recordSize);
    out.push_back(static_cast<char>(version));
    putU32(out, static_cast<std::uint32_t>(path.size()));
    out += path;
    putU32(out, count_ + 1);
    out += components_;
    putIdentity(out, *id);
    return Bytes(out.begin(), out.end());
}

}  // namespace zandle::BookmarkResolver
