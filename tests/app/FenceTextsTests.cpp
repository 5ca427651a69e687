/*
 * Tests the plain-text helpers: committedTitle, which trims a typed title or rejects it, and
 * deleteAlertText, which words the delete prompt by name and file count.
 */
#include <gtest/gtest.h>

#include "Zandle/Fence/FenceTexts.h"

namespace zandle {
namespace {

// Trims leading and trailing horizontal spaces, non-ASCII ones included, keeps inner runs and line
// breaks, and gives nullopt when nothing is left, as with "" or all spaces.
TEST(FenceTexts, RenameTrimsHorizontalWhitespaceOnly) {
    struct Case {
        std::string draft;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"  Projects\t", "Projects"},
        {"\xE3\x80\x80工作\xE3\x80\x80", "工作"},  // ideographic spaces
        {"\xC2\xA0Inbox 2\xC2\xA0", "Inbox 2"},
        {"a  b", "a  b"},
        {"\nNotes\n", "\nNotes\n"},  // line breaks are not in the set
        {"   ", std::nullopt},
        {"\t\xE3\x80\x80 ", std::nullopt},
        {"", std::nullopt},
    };
    // The draft is streamed with each failure so the failing case is named.
    for (const Case& c : cases) EXPECT_EQ(committedTitle(c.draft), c.expected) << c.draft;
}

TEST(FenceTexts, DeleteAlertNamesTheFenceAndTheCount) {
    const DeleteAlertText text = deleteAlertText("下载", 3);
    EXPECT_EQ(text.message, "Delete “下载”?");
    EXPECT_EQ(text.informative, "This fence holds 3 files. What should happen to them?");
    EXPECT_EQ(deleteAlertText("x", 120).informative,
              "This fence holds 120 files. What should happen to them?");
    // A count of 1 switches both the noun and the pronoun to the singular.
    EXPECT_EQ(deleteAlertText("x", 1).informative, "This fence holds 1 file. What should happen to it?");
}

}  // namespace
}  // namespace zandle
