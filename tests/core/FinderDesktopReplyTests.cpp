/*
 * Tests the script sent to Finder to read the Desktop's icon positions, the parsing of Finder's
 * reply into path and position entries, and conversion between file URLs and paths in both
 * directions. Reply parsing pairs the URL list with the position list by index. A URL or position
 * that is unusable drops only its own pair. A reply whose outer structure is wrong gives an empty
 * result.
 */
#include <gtest/gtest.h>

#include "ZandleCore/Desktop/FileUrl.h"
#include "ZandleCore/Desktop/FinderDesktopReply.h"

namespace zandle {
namespace {

TEST(FinderDesktopScript, IsTheFiveLineRequest) {
    const std::vector<std::string> expected = {
        "tell application \"Finder\"", "    set _u to URL of every item of desktop",
        "    set _p to desktop position of every item of desktop", "    return {_u, _p}", "end tell"};
    // The lines are compared exactly, indentation included.
    EXPECT_EQ(finderDesktopScriptLines(), expected);
}

// The name field labels each instantiated test; expected is the full list parseFinderDesktopReply
// must return.
struct ReplyCase {
    const char* name;
    const char* reply;
    std::vector<DesktopIconPosition> expected;
};

class FinderDesktopReplyParsing : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FinderDesktopReplyParsing, PairsUrlsWithPositions) {
    EXPECT_EQ(parseFinderDesktopReply(GetParam().reply), GetParam().expected);
}

// In InvalidUrlsSkipped the three bad URLs still use up positions 0 to 2, so ok.txt gets {7, 8},
// the fourth pair. In ShortPositionSkipped, {1} drops /a while /b keeps {3, 4}. A truncated,
// flattened or deeply nested reply yields nothing at all rather than a partial list.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinderDesktopReplyParsing,
    ::testing::Values(
        ReplyCase{"TwoItems",
                  "{{\"file:///Users/a/Desktop/report.pdf\", \"file:///Users/a/Desktop/My%20Folder/\"}, "
                  "{{120, 100}, {-40, 212.5}}}\n",
                  {{"/Users/a/Desktop/report.pdf", 120, 100}, {"/Users/a/Desktop/My Folder", -40, 212.5}}},
        ReplyCase{"EmptyDesktop", "{{}, {}}\n", {}},
        ReplyCase{
            "InvalidUrlsSkipped",
            "{{\"\", \"not a url\", \"http://x/y\", \"file:///ok.txt\"}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}}",
            {{"/ok.txt", 7, 8}}},
        ReplyCase{"EscapedQuoteInName",
                  "{{\"file:///Users/a/Desktop/say \\\"hi\\\".txt\"}, {{1, 2}}}",
                  {{"/Users/a/Desktop/say \"hi\".txt", 1, 2}}},
        ReplyCase{"ExponentNumbers", "{{\"file:///a\"}, {{1.5E+3, 2.0E-1}}}", {{"/a", 1500, 0.2}}},
        ReplyCase{"MissingPositionSkipped", "{{\"file:///a\", \"file:///b\"}, {{1, 2}}}", {{"/a", 1, 2}}},
        ReplyCase{"ShortPositionSkipped", "{{\"file:///a\", \"file:///b\"}, {{1}, {3, 4}}}", {{"/b", 3, 4}}},
        ReplyCase{"OtherValuesSkipped", "{{missing value, \"file:///b\"}, {{1, 2}, {3, 4}}}", {{"/b", 3, 4}}},
        ReplyCase{"OnlyOneList", "{{\"file:///a\"}}", {}},
        ReplyCase{"NotLists", "{\"file:///a\", {1, 2}}", {}},
        ReplyCase{"FlattenedHumanForm", "file:///a, 1, 2", {}},
        ReplyCase{"Truncated", "{{\"file:///a\"}, {{1, 2}", {}}, ReplyCase{"Empty", "", {}},
        ReplyCase{"DeeplyNested", "{{{{{{{{{{{{{{{{{{{{{{{{}}}}}}}}}}}}}}}}}}}}}}}", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct UrlCase {
    const char* name;
    const char* url;
    // nullopt marks a URL that must be rejected.
    std::optional<Url> expected;
};

class FileUrlReading : public ::testing::TestWithParam<UrlCase> {};

TEST_P(FileUrlReading, GivesThePathOrNothing) {
    EXPECT_EQ(pathFromFileUrl(GetParam().url), GetParam().expected);
}

// The accepted cases have an empty host or localhost, and the scheme matches in any case. Escapes
// are decoded as UTF-8 bytes, with hex digits in either case. An incomplete or non-hex escape, an
// escaped NUL byte, a query, a remote host or another scheme are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUrlReading,
    ::testing::Values(
        UrlCase{"Plain", "file:///home/a/b.txt", Url("/home/a/b.txt")},
        UrlCase{"FolderSlashDropped", "file:///home/a/dir/", Url("/home/a/dir")},
        UrlCase{"Root", "file:///", Url("/")}, UrlCase{"Localhost", "file://localhost/x", Url("/x")},
        UrlCase{"UpperScheme", "FILE:///x", Url("/x")},
        UrlCase{"Escapes", "file:///a%20b/%E6%A1%8C%e9%9d%a2", Url("/a b/桌面")},
        UrlCase{"RemoteHost", "file://server/x", std::nullopt},
        UrlCase{"OtherScheme", "smb:///x", std::nullopt}, UrlCase{"BadEscape", "file:///a%2", std::nullopt},
        UrlCase{"NonHexEscape", "file:///a%zz", std::nullopt},
        UrlCase{"EscapedNul", "file:///a%00b", std::nullopt}, UrlCase{"Query", "file:///a?b", std::nullopt},
        UrlCase{"Empty", "", std::nullopt}, UrlCase{"NoPath", "file://", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Each pair is checked both ways, so escaping and reading back must agree.
TEST(FileUrl, EscapesLikeGLibAndReadsBack) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/home/a/photo.jpg", "file:///home/a/photo.jpg"},
        {"/home/a/my photo#1?.jpg", "file:///home/a/my%20photo%231%3F.jpg"},
        {"/home/a/桌面", "file:///home/a/%E6%A1%8C%E9%9D%A2"},
        {"/x/a+b=c@d,(e)!~'&$*:", "file:///x/a+b=c@d,(e)!~'&$*:"},
        {"/x/100%", "file:///x/100%25"},
    };
    for (const auto& c : cases) {
        // Non-ASCII bytes are escaped with uppercase hex digits, as the third case expects.
        EXPECT_EQ(fileUrlFromPath(c.path), c.url) << c.path;
        // Reading back must give the exact path, including the literal % the fifth case escapes as
        // %25.
        EXPECT_EQ(pathFromFileUrl(c.url), Url(c.path)) << c.url;
    }
}

}  // namespace
}  // namespace zandle
