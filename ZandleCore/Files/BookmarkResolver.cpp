#include "ZandleCore/Files/BookmarkResolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

constexpr unsigned stampFields = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_CTIME;

void fillStamp(const struct statx& stx, FileStamp& stamp) {
    stamp.dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    stamp.ino = stx.stx_ino;
    stamp.mtimeSec = stx.stx_mtime.tv_sec;
    stamp.mtimeNsec = stx.stx_mtime.tv_nsec;
    stamp.ctimeSec = stx.stx_ctime.tv_sec;
    stamp.ctimeNsec = stx.stx_ctime.tv_nsec;
    stamp.mode = stx.stx_mode;
    stamp.size = stx.stx_size;
}

Identity identityFrom(const struct statx& stx) {
    Identity id;
    id.dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    id.ino = stx.stx_ino;
    if ((stx.stx_mask & STATX_BTIME) && birthTimesReadable.load(std::memory_order_relaxed)) {
        id.btimeSec = stx.stx_btime.tv_sec;
        id.btimeNsec = stx.stx_btime.tv_nsec;
    }
    return id;
}

// `path` relative to `dirFd` (AT_FDCWD: to the working folder, or absolute). The stamp's fields
// come with the same statx at no extra cost.
std::optional<Identity> identityAt(int dirFd, const char* path, FileStamp* stamp = nullptr) {
    struct statx stx {};
    if (::statx(dirFd, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                STATX_INO | STATX_BTIME | (stamp ? stampFields : 0u), &stx) != 0)
        return std::nullopt;
    if (stamp) fillStamp(stx, *stamp);
    return identityFrom(stx);
}

std::optional<Identity> identityOf(const char* path, FileStamp* stamp = nullptr) {
    return identityAt(AT_FDCWD, path, stamp);
}

// Into a std::string or Bytes alike.
template <class Out>
void putU32(Out& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<typename Out::value_type>(v >> (8 * i)));
}
template <class Out>
void putU64(Out& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<typename Out::value_type>(v >> (8 * i)));
}
template <class Out>
void putIdentity(Out& out, const Identity& id) {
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

std::string normalizedAbsolute(const Path& url) {
    std::error_code error;
    Path path = url.is_absolute() ? url : std::filesystem::absolute(url, error);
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

// The first `size` bytes of a file (its size when looked at; at most a MiB), without a stream's
// set-up and without a read more to see the end. Non-blocking, so that a FIFO put in a
// launcher's place is never waited on.
bool readHead(const char* path, std::size_t size, std::string& out) {
    constexpr std::size_t limit = 1 << 20;
    const std::size_t wanted = std::min(limit, size);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    out.resize(wanted);
    std::size_t used = 0;
    bool failed = false;
    while (used < wanted) {
        const ssize_t n = ::read(fd, out.data() + used, wanted - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(used);
    // A line cut at the limit is left out rather than read in part.
    if (used == limit)
        if (const auto end = out.rfind('\n'); end != std::string::npos) out.resize(end + 1);
    return !failed;
}

std::optional<std::string> desktopEntryName(const std::string& path, std::size_t size) {
    std::string text;
    if (!readHead(path.c_str(), size, text)) return std::nullopt;
    // The first occurrence of each key counts; the most specific locale key with a value wins,
    // then the plain Name.
    const std::vector<std::string> keys = localeKeys();
    const std::size_t plainRank = keys.size();
    std::vector<bool> seen(plainRank + 1, false);
    std::size_t bestRank = plainRank + 1;
    std::string best;
    bool inEntry = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (inEntry) break;
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.rfind("Name", 0) != 0) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        std::size_t rank = plainRank + 1;
        if (key == "Name") {
            rank = plainRank;
        } else if (key.size() > 6 && key.substr(0, 5) == "Name[" && key.back() == ']') {
            const std::string_view locale = key.substr(5, key.size() - 6);
            rank = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), locale) - keys.begin());
        }
        if (rank > plainRank || seen[rank]) continue;
        seen[rank] = true;
        if (rank >= bestRank) continue;
        std::string value = unescapeDesktopValue(trimmed(line.substr(equals + 1)));
        if (value.empty()) continue;
        bestRank = rank;
        best = std::move(value);
    }
    if (bestRank > plainRank) return std::nullopt;
    return best;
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

std::optional<Bytes> makeBookmark(const Path& url) {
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
                                      std::optional<FileStamp>* stamp = nullptr,
                                      const Batch* batch = nullptr) {
    const auto peeked = peek(bookmark);
    if (!peeked) return std::nullopt;
    if (!passesAny(peeked->path, automounts)) {
        thread_local std::string path;  // a terminated copy, without an allocation per bookmark
        path.assign(peeked->path);
        const Batch::Lookup at = batch ? batch->lookupOf(path) : Batch::Lookup{AT_FDCWD, path.c_str()};
        FileStamp found;
        if (auto id = identityAt(at.dirFd, at.name, stamp ? &found : nullptr);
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

Batch::~Batch() {
    if (folderFd_ >= 0) ::close(folderFd_);
}

Batch::Lookup Batch::lookupOf(std::string_view path) const {
    const Lookup whole{AT_FDCWD, path.data()};
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size()) return whole;
    const std::string_view folder = path.substr(0, slash);
    if (folder != folderPath_) {
        // Another folder: held only once a second path in a row lies in it.
        if (folderFd_ >= 0) ::close(folderFd_);
        folderFd_ = -1;
        folderUnopenable_ = false;
        folderPath_.assign(folder);
        return whole;
    }
    if (folderFd_ < 0 && !folderUnopenable_) {
        folderFd_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        folderUnopenable_ = folderFd_ < 0;
    }
    if (folderFd_ < 0) return whole;
    return Lookup{folderFd_, path.data() + slash + 1};
}

std::optional<FileStamp> Batch::stampOf(const std::string& path) const {
    if (passesAutomountPoint(path)) return fileStamp(path.c_str());
    const Lookup at = lookupOf(path);
    FileStamp stamp;
    if (!identityAt(at.dirFd, at.name, &stamp)) return std::nullopt;
    return stamp;
}

std::optional<FileStamp> fileStamp(const char* path) {
    FileStamp stamp;
    if (!identityOf(path, &stamp)) return std::nullopt;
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
    return passesAny(path, *automounts_);
}

std::optional<Path> resolve(const Bytes& bookmark) {
    return Batch().resolve(bookmark);
}

std::optional<Refreshed> resolveRefreshing(const Bytes& bookmark) {
    const auto resolution = resolveWith(bookmark, *automountPoints().current());
    if (!resolution) return std::nullopt;
    Refreshed result{Path(resolution->path), bookmark, !resolution->exact};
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
    if (endsWith(fileName, ".desktop")) {
        // A launcher is read through a link; an empty one names nothing.
        std::size_t size = 0;
        if (stamp && !S_ISLNK(stamp->mode)) {
            if (S_ISREG(stamp->mode)) size = stamp->size;
        } else if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            size = static_cast<std::size_t>(st.st_size);
        }
        if (size > 0)
            if (auto entryName = desktopEntryName(path, size)) {
                name = std::move(*entryName);
                return;
            }
    }
    name.assign(fileName);
}

FolderBookmarker::FolderBookmarker(const Path& folder, int folderFd) : folderFd_(folderFd) {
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

namespace {

bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<EntryStat> FolderBookmarker::statEntry(const char* name) const {
    EntryStat stat;
    std::optional<Identity> id;
    if (folderFd_ >= 0) {
        id = identityAt(folderFd_, name, &stat.stamp);
    } else {
        thread_local std::string path;
        path.assign(folderPath_);
        if (path.empty() || path.back() != '/') path.push_back('/');
        path.append(name);
        id = identityAt(AT_FDCWD, path.c_str(), &stat.stamp);
    }
    if (!id) return std::nullopt;
    stat.btimeSec = id->btimeSec;
    stat.btimeNsec = id->btimeNsec;
    return stat;
}

std::optional<Bytes> FolderBookmarker::makeBookmark(std::string_view name, const EntryStat& stat) const {
    if (!valid_ || !isEntryName(name)) return std::nullopt;
    const bool needsSlash = folderPath_.back() != '/';
    const std::size_t pathLength = folderPath_.size() + (needsSlash ? 1 : 0) + name.size();
    if (pathLength > maxPathLength) return std::nullopt;
    Bytes out;
    out.reserve(sizeof magic + 1 + 4 + pathLength + 4 + components_.size() + recordSize);
    out.insert(out.end(), magic, magic + sizeof magic);
    out.push_back(version);
    putU32(out, static_cast<std::uint32_t>(pathLength));
    out.insert(out.end(), folderPath_.begin(), folderPath_.end());
    if (needsSlash) out.push_back('/');
    out.insert(out.end(), name.begin(), name.end());
    putU32(out, count_ + 1);
    out.insert(out.end(), components_.begin(), components_.end());
    putIdentity(out, Identity{stat.stamp.dev, stat.stamp.ino, stat.btimeSec, stat.btimeNsec});
    return out;
}

std::optional<Bytes> FolderBookmarker::makeBookmark(std::string_view name) const {
    if (!valid_ || !isEntryName(name)) return std::nullopt;
    const std::string terminated(name);
    const auto stat = statEntry(terminated.c_str());
    if (!stat) return std::nullopt;
    return makeBookmark(name, *stat);
}

}  // namespace zandle::BookmarkResolver
