#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Files/FileIdentity.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle::BookmarkFormat {

// The bytes of a bookmark, as the document stores them (they never change; a new layout would
// take a new version number):
//   "ZBM" 0x01 | u32 path length | path bytes | u32 n | n x (u64 st_dev, u64 st_ino, i64 btime s,
//   u32 btime ns)
// with one record for "/", each folder on the path and the item, all integers little-endian.

// What a bookmark records of one object on its path.
struct Record {
    FileIdentity file;
    BirthTime birth;
    bool operator==(const Record&) const = default;
};

constexpr std::uint32_t maxPathLength = 1 << 16;
constexpr std::size_t recordSize = 8 + 8 + 8 + 4;

// The names of an absolute path's components below "/", empty ones left out.
std::vector<std::string> splitPath(std::string_view path);

// The bookmark of `path` (absolute and normal) with its records: "/" and one per component.
// Nothing when the path is empty or too long or the number of records does not match it.
std::optional<Bytes> encode(std::string_view path, const std::vector<Record>& records);

// The path and records of a folder, encoded once for the bookmarks of many of its entries.
class FolderPrefix {
public:
    // `folderPath` absolute and normal, `records` "/" and one per component of it.
    FolderPrefix(std::string folderPath, const std::vector<Record>& records);
    const std::string& folderPath() const { return folderPath_; }
    // The bookmark of the entry `name` of the folder, recorded as `entry`; nothing when the path
    // would be too long. `name` must be one plain entry name.
    std::optional<Bytes> encodeEntry(std::string_view name, const Record& entry) const;

private:
    std::string folderPath_;
    std::string records_;  // the encoded records of "/" … folder
    std::uint32_t count_ = 0;
};

struct Decoded {
    std::string path;
    std::vector<std::string> names;  // the path's components below "/"
    std::vector<Record> records;     // "/" and then one per name
};
// Nothing for bytes that are not a well-formed bookmark: a wrong header or version, a path that is
// not absolute or holds a NUL, "." or "..", or records that do not match the path one to one.
std::optional<Decoded> decode(const Bytes& bytes);

// The recorded path (a view into `bytes`) and the item's record, read without splitting the path
// or copying it: all a look at the recorded path needs. Nothing for bytes whose header, path or
// record block is malformed; whether there is one record per component is left to decode().
struct Peeked {
    std::string_view path;
    Record item;
};
std::optional<Peeked> peek(const Bytes& bytes);

}  // namespace zandle::BookmarkFormat
