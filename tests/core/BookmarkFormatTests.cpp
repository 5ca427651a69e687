#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "ZandleCore/Files/BookmarkFormat.h"
#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FileStamp.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

using BookmarkFormat::Record;

Bytes fromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// A bookmark as fences.json has always stored it: "/Desk top/桌.txt", whose records are "/", the
// folder (no birth time) and the file on another device (a negative birth time, the largest
// nanoseconds). Made by the encoder Zandle has written documents with so far.
constexpr std::string_view storedPath = "/Desk top/\xe6\xa1\x8c.txt";
const std::vector<Record> storedRecords = {
    {{0x0801, 2}, {1700000000, 123456789}},
    {{0x0801, 0x1122334455667788}, {0, 0}},
    {{0xfedcba9876543210, 42}, {-5, 999999999}},
};
const Bytes storedBytes = fromHex(
    "5a424d01110000002f4465736b20746f702fe6a18c2e747874030000000108000000000000020000000000000000f1536500"
    "00000015cd5b07010800000000000088776655443322110000000000000000000000001032547698badcfe2a000000000000"
    "00fbffffffffffffffffc99a3b");

TEST(BookmarkFormat, WritesAndReadsTheStoredBytesExactly) {
    EXPECT_EQ(BookmarkFormat::encode(storedPath, storedRecords), storedBytes);
    const BookmarkFormat::FolderPrefix folder("/Desk top", {storedRecords[0], storedRecords[1]});
    EXPECT_EQ(folder.encodeEntry("\xe6\xa1\x8c.txt", storedRecords[2]), storedBytes);

    const auto decoded = BookmarkFormat::decode(storedBytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->path, storedPath);
    EXPECT_EQ(decoded->names, (std::vector<std::string>{"Desk top", "\xe6\xa1\x8c.txt"}));
    EXPECT_EQ(decoded->records, storedRecords);

    const auto peeked = BookmarkFormat::peek(storedBytes);
    ASSERT_TRUE(peeked);
    EXPECT_EQ(peeked->path, storedPath);
    EXPECT_EQ(peeked->item, storedRecords.back());
}

// The three makers (a whole path, a folder's entries, and the records read back) agree on the
// bytes of a real file, and what they record is what a look at each component finds.
TEST(BookmarkFormat, RealBookmarksRoundTripAndRecordEachComponent) {
    const test::TempFolder folder;
    test::writeText(folder / "sub" / "item.txt", "x");
    const std::string path = (folder / "sub" / "item.txt").string();
    const auto made = BookmarkResolver::makeBookmark(path);
    ASSERT_TRUE(made);

    const auto decoded = BookmarkFormat::decode(*made);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->path, path);
    EXPECT_EQ(BookmarkFormat::encode(decoded->path, decoded->records), made);
    std::string prefix;
    for (std::size_t k = 0; k < decoded->records.size(); ++k) {
        prefix = k == 0 ? "/" : (prefix.ends_with('/') ? prefix : prefix + "/") + decoded->names[k - 1];
        const auto stat = statObject(AT_FDCWD, prefix.c_str());
        ASSERT_TRUE(stat) << prefix;
        EXPECT_EQ(decoded->records[k], (Record{stat->stamp.identity(), stat->birth})) << prefix;
    }

    const BookmarkResolver::FolderBookmarker bookmarker(folder / "sub");
    ASSERT_TRUE(bookmarker.valid());
    EXPECT_EQ(bookmarker.makeBookmark("item.txt"), made);
}

TEST(BookmarkFormat, RefusesBytesThatAreNoBookmark) {
    // Each case: a path and a record count written in the stored layout.
    struct Case {
        const char* what;
        std::string path;
        std::size_t records;
        bool peekable;  // the one-lookup step may still look the path up
    };
    const std::vector<Case> cases = {
        {"a record missing", "/a/b", 2, true},
        {"a record too many", "/a/b", 4, true},
        {"a relative path", "a/b", 3, false},
        {"a dot component", "/a/./b", 4, false},
        {"a dot-dot component", "/a/../b", 4, false},
        {"a NUL in the path", std::string("/a\0b", 4), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = {'Z', 'B', 'M', 1};
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(c.path.size() >> (8 * i)));
        bytes.insert(bytes.end(), c.path.begin(), c.path.end());
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(c.records >> (8 * i)));
        bytes.resize(bytes.size() + c.records * BookmarkFormat::recordSize, 0x11);
        EXPECT_FALSE(BookmarkFormat::decode(bytes));
        EXPECT_EQ(BookmarkFormat::peek(bytes).has_value(), c.peekable);
    }
    // Nothing is written that could not be read back.
    EXPECT_FALSE(BookmarkFormat::encode("/a/b", {storedRecords[0], storedRecords[1]}));
    EXPECT_FALSE(BookmarkFormat::encode("", {storedRecords[0]}));
    EXPECT_FALSE(BookmarkFormat::encode("/" + std::string(BookmarkFormat::maxPathLength, 'x'),
                                        {storedRecords[0], storedRecords[1]}));
}

}  // namespace
}  // namespace zandle
