/*
 * Checks that buildItemMenu turns an ItemMenuState into a fixed head (Open, Show in File Manager,
 * a separator) followed by a tail chosen by where the file lives, and that each entry carries its
 * matching ItemCommand. It also checks the placeholder an empty fence shows for each fence kind.
 * Menus are compared through shape, which flattens the entries to strings so that a whole menu is
 * checked in one vector comparison.
 */
#include <gtest/gtest.h>

#include "Zandle/Grid/EmptyFencePlaceholder.h"
#include "Zandle/Grid/FenceItemMenu.h"

namespace zandle {
namespace {

// "label" for plain entries, "label!" for destructive ones, "-" for separators.
std::vector<std::string> shape(const std::vector<ItemMenuEntry>& menu) {
    std::vector<std::string> out;
    for (const ItemMenuEntry& e : menu)
        out.push_back(e.separator ? "-" : e.label + (e.destructive ? "!" : ""));
    return out;
}

// The three flags in each state are isManaged, isPortal and canTrash, in the order the failure
// message prints them. A managed file always gets Move to Desktop, and gets Move to Trash only
// when canTrash holds.
TEST(FenceItemMenu, EndsByWhereTheFileLives) {
    struct Case {
        ItemMenuState state;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {{true, false, true}, {"Move to Desktop", "Move to Trash!"}},  // stored file, found
        {{true, false, false}, {"Move to Desktop"}},                   // stored file, missing: never trashed
        {{true, true, true}, {"Move to Desktop", "Move to Trash!"}},   // managed wins over portal
        {{false, true, true}, {"Move to Trash!"}},                     // portal entry
        {{false, true, false}, {"Remove from Fence!"}},                // portal entry whose file is gone
        {{false, false, true}, {"Remove from Fence!"}},                // a file elsewhere: only taken out
        {{false, false, false}, {"Remove from Fence!"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected{"Open", "Show in File Manager", "-"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(shape(buildItemMenu(c.state)), expected)
            << c.state.isManaged << c.state.isPortal << c.state.canTrash;
    }
}

TEST(FenceItemMenu, EntriesCarryTheirCommands) {
    const auto managed = buildItemMenu({true, false, true});
    EXPECT_EQ(managed[0].command, ItemCommand::open);
    EXPECT_EQ(managed[1].command, ItemCommand::reveal);
    // Index 2 is the separator, so the tail begins at index 3.
    EXPECT_EQ(managed[3].command, ItemCommand::moveToDesktop);
    EXPECT_EQ(managed[4].command, ItemCommand::moveToTrash);
    EXPECT_EQ(buildItemMenu({false, false, true})[3].command, ItemCommand::removeFromFence);
}

TEST(EmptyFencePlaceholder, SymbolAndTextByFenceKind) {
    EXPECT_EQ(emptyFencePlaceholder(true), (EmptyFencePlaceholder{Symbol::missingFolder, "Folder is empty"}));
    EXPECT_EQ(emptyFencePlaceholder(false), (EmptyFencePlaceholder{Symbol::dropHere, "Drag files here"}));
}

}  // namespace
}  // namespace zandle
