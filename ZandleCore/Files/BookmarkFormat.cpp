/*
 * Encodes and decodes the bookmark byte layout. The put helpers write little-endian integers into
 * either a std::string or a byte vector. FolderPrefix encodes a folder's records once, so each
 * entry's bookmark only adds a path and one record. Reader is a bounds-checked cursor whose ok
 * flag stays false after the first short read, so a run of take calls can be checked once at the
 * end. decode and peek share readPath: decode validates everything, while peek reads only the last
 * record.
 */
#include "ZandleCore/Files/BookmarkFormat.h"

#include <cstring>

namespace zandle::BookmarkFormat {
namespace {

constexpr char magic[3] = {'Z', 'B', 'M'};
constexpr std::uint8_t version = 1;
constexpr std::size_t headerSize = sizeof magic + 1;

// Into a std::string or Bytes alike.
template <class Out>
void putU32(Out& out, std::uint32_t v) {
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<typename Out::value_type>(v >> (8 * i)));
}
template <class Out>
void putU64(Out& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<typename Out::value_type>(v >> (8 * i)));
}
template <class Out>
void putRecord(Out& out, const Record& record) {
    putU64(out, record.file.device);
    putU64(out, record.file.inode);
    // Negative seconds are stored as their two's-complement bit pattern, and Reader::record's cast
    // restores them.
    putU64(out, static_cast<std::uint64_t>(record.birth.seconds));
    putU32(out, record.birth.nanoseconds);
}
template <class Out>
void putHeader(Out& out) {
    out.insert(out.end(), magic, magic + sizeof magic);
    out.push_back(static_cast<typename Out::value_type>(version));
}

struct Reader {
    const Bytes& bytes;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t take(int n) {
        // at never passes the size, so the subtraction cannot wrap. A short read returns 0 and
        // fails every later take.
        if (!ok || bytes.size() - at < static_cast<std::size_t>(n)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
        at += static_cast<std::size_t>(n);
        return v;
    }
    Record record() {
        Record record;
        record.file.device = take(8);
        record.file.inode = take(8);
        record.birth.seconds = static_cast<std::int64_t>(take(8));
        record.birth.nanoseconds = static_cast<std::uint32_t>(take(4));
        return record;
    }
};

// The stored path of a bookmark with a known header, the reader left just after it; nothing for
// bytes whose header or path is malformed (the path must be absolute and hold no NUL).
std::optional<std::string_view> readPath(Reader& in) {
    const Bytes& bytes = in.bytes;
    // At least eight bytes are needed: the four-byte header and the path length field.
    if (bytes.size() < headerSize + 4 || std::memcmp(bytes.data(), magic, sizeof magic) != 0 ||
        bytes[sizeof magic] != version)
        return std::nullopt;
    in.at = headerSize;
    const auto pathLength = static_cast<std::uint32_t>(in.take(4));
    // The remaining-bytes test uses subtraction, so even a huge length cannot overflow it before
    // the view is built.
    if (!in.ok || pathLength == 0 || pathLength > maxPathLength || bytes.size() - in.at < pathLength)
        return std::nullopt;
    const std::string_view path(reinterpret_cast<const char*>(bytes.data() + in.at), pathLength);
    in.at += pathLength;
    if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) return std::nullopt;
    return path;
}

// Checks every component that starts with a dot. "/a/.b" yields ".b" and the search goes on;
// "/a/../b" yields ".." and returns true.
bool hasDotComponent(std::string_view path) {
    for (std::size_t at = 0; (at = path.find("/.", at)) != std::string_view::npos; ++at) {
        const std::size_t end = path.find('/', at + 1);
        const std::string_view name = path.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
        if (name == "." || name == "..") return true;
    }
    return false;
}

}  // namespace

// "//a///b/" gives {"a", "b"}, and "/" gives no names.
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

std::optional<Bytes> encode(std::string_view path, const std::vector<Record>& records) {
    // One record per component plus one for "/": "/a/b" needs three.
    if (path.empty() || path.size() > maxPathLength || records.size() != splitPath(path).size() + 1)
        return std::nullopt;
    Bytes out;
    out.reserve(headerSize + 4 + path.size() + 4 + records.size() * recordSize);
    putHeader(out);
    putU32(out, static_cast<std::uint32_t>(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    putU32(out, static_cast<std::uint32_t>(records.size()));
    for (const Record& record : records) putRecord(out, record);
    return out;
}

// count_ is kept separately because records_ holds encoded bytes, not records.
FolderPrefix::FolderPrefix(std::string folderPath, const std::vector<Record>& records)
    : folderPath_(std::move(folderPath)), count_(static_cast<std::uint32_t>(records.size())) {
    records_.reserve(records.size() * recordSize);
    for (const Record& record : records) putRecord(records_, record);
}

std::optional<Bytes> FolderPrefix::encodeEntry(std::string_view name, const Record& entry) const {
    // A folder path of "/" already ends in a slash, so entry "x" becomes "/x", while folder "/a"
    // gives "/a/x".
    const bool needsSlash = !folderPath_.ends_with('/');
    const std::size_t pathLength = folderPath_.size() + (needsSlash ? 1 : 0) + name.size();
    if (pathLength > maxPathLength) return std::nullopt;
    Bytes out;
    out.reserve(headerSize + 4 + pathLength + 4 + records_.size() + recordSize);
    putHeader(out);
    putU32(out, static_cast<std::uint32_t>(pathLength));
    out.insert(out.end(), folderPath_.begin(), folderPath_.end());
    if (needsSlash) out.push_back('/');
    out.insert(out.end(), name.begin(), name.end());
    // The entry's record follows the folder's records, so the count is the folder's count plus
    // one.
    putU32(out, count_ + 1);
    out.insert(out.end(), records_.begin(), records_.end());
    putRecord(out, entry);
    return out;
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
    // The records must fill the rest of the bytes exactly. Both leftover bytes and missing bytes
    // reject the bookmark.
    if (!in.ok || count != d.names.size() + 1 || bytes.size() - in.at != count * recordSize)
        return std::nullopt;
    d.records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) d.records.push_back(in.record());
    if (!in.ok) return std::nullopt;
    return d;
}

std::optional<Peeked> peek(const Bytes& bytes) {
    Reader in{bytes};
    const std::optional<std::string_view> path = readPath(in);
    if (!path || hasDotComponent(*path)) return std::nullopt;
    const auto count = static_cast<std::uint32_t>(in.take(4));
    // A count of zero is rejected because then there is no item record to return.
    if (!in.ok || count == 0 || bytes.size() - in.at != std::size_t(count) * recordSize) return std::nullopt;
    // Jumps over all records except the last one, which is the item's.
    in.at = bytes.size() - recordSize;
    return Peeked{*path, in.record()};
}

}  // namespace zandle::BookmarkFormat
