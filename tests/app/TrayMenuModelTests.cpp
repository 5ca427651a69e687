#include <gtest/gtest.h>

#include "Zandle/Tray/TrayMenuModel.h"
#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/LayoutSnapshot.h"

namespace zandle {
namespace {

using Kind = TrayMenuEntry::Kind;

const TrayMenuEntry& byTag(const std::vector<TrayMenuEntry>& menu, TrayMenuTag tag) {
    for (const auto& e : menu)
        if (e.tag == tag) return e;
    static const TrayMenuEntry none;
    ADD_FAILURE() << "no entry with tag " << int(tag);
    return none;
}

LayoutSnapshot snapshot(std::string name) {
    LayoutSnapshot s;
    s.id = Uuid::random();
    s.name = std::move(name);
    return s;
}

TEST(TrayMenuModel, ThirteenRowsInOrderWithKeysTagsAndCommands) {
    struct Row {
        Kind kind;
        std::string title;
        StatusCommand command;
        std::string shortcut;
        TrayMenuTag tag;
    };
    const Row expected[] = {
        {Kind::action, "New Empty Fence", StatusCommand::newFence, "", TrayMenuTag::none},
        {Kind::action, "Draw New Fence", StatusCommand::drawFence, "Ctrl+Alt+N", TrayMenuTag::none},
        {Kind::action, "New Folder Portal…", StatusCommand::newPortal, "", TrayMenuTag::none},
        {Kind::separator, "", StatusCommand::none, "", TrayMenuTag::none},
        {Kind::action, "Clean Desktop", StatusCommand::toggleClean, "Ctrl+Alt+F", TrayMenuTag::cleanDesktop},
        {Kind::action, "Hide All Fences", StatusCommand::toggleFences, "Ctrl+Alt+H", TrayMenuTag::fences},
        {Kind::action, "Hide Desktop Icons", StatusCommand::toggleDesktopIcons, "",
         TrayMenuTag::desktopIcons},
        {Kind::submenu, "Layout Snapshots", StatusCommand::none, "", TrayMenuTag::snapshots},
        {Kind::separator, "", StatusCommand::none, "", TrayMenuTag::none},
        {Kind::action, "Settings…", StatusCommand::openSettings, "", TrayMenuTag::none},
        {Kind::action, "About Zandle", StatusCommand::about, "", TrayMenuTag::none},
        {Kind::separator, "", StatusCommand::none, "", TrayMenuTag::none},
        {Kind::action, "Quit Zandle", StatusCommand::quit, "", TrayMenuTag::none},
    };
    const auto menu = buildTrayMenu(TrayMenuState{});
    ASSERT_EQ(menu.size(), std::size(expected));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(menu[i].kind, expected[i].kind);
        EXPECT_EQ(menu[i].title, expected[i].title);
        EXPECT_EQ(menu[i].command, expected[i].command);
        EXPECT_EQ(menu[i].shortcut, expected[i].shortcut);
        EXPECT_EQ(menu[i].tag, expected[i].tag);
        EXPECT_FALSE(menu[i].checked);
    }
}

TEST(TrayMenuModel, StatefulTitlesAndCheckMarksInEveryState) {
    struct Expect {
        std::string title;
        bool checked;
    };
    for (int bits = 0; bits < 8; ++bits) {
        AppSettings settings;
        settings.fencesHidden = bits & 1;
        settings.cleanModeActive = bits & 2;
        const bool iconsHidden = bits & 4;
        // The file manager's own state decides the icons entry, whatever the document says.
        settings.hideRealDesktopIcons = !iconsHidden;
        SCOPED_TRACE("state " + std::to_string(bits));
        const auto menu = buildTrayMenu(statusMenuState(settings, iconsHidden));

        const Expect fences =
            settings.fencesHidden ? Expect{"Show All Fences", false} : Expect{"Hide All Fences", false};
        const Expect clean =
            settings.cleanModeActive ? Expect{"Exit Clean Desktop", true} : Expect{"Clean Desktop", false};
        const Expect icons =
            iconsHidden ? Expect{"Restore Desktop Icons", true} : Expect{"Hide Desktop Icons", false};
        for (const auto& [tag, want] :
             {std::pair{TrayMenuTag::fences, fences}, std::pair{TrayMenuTag::cleanDesktop, clean},
              std::pair{TrayMenuTag::desktopIcons, icons}}) {
            EXPECT_EQ(byTag(menu, tag).title, want.title);
            EXPECT_EQ(byTag(menu, tag).checked, want.checked) << want.title;
        }
        // Nothing else ever shows a check mark.
        int checkedCount = 0;
        for (const auto& e : menu) checkedCount += e.checked;
        EXPECT_EQ(checkedCount, int(clean.checked) + int(icons.checked));
    }
}

TEST(TrayMenuModel, SnapshotSubmenuWithNoneAndWithThree) {
    const auto empty = byTag(buildTrayMenu(TrayMenuState{}), TrayMenuTag::snapshots).children;
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].title, "Save Current Layout");
    EXPECT_EQ(empty[0].command, StatusCommand::saveSnapshot);
    EXPECT_EQ(empty[0].shortcut, "");

    AppSettings settings;
    settings.layoutSnapshots = {snapshot("工作"), snapshot("快照 2"), snapshot("工作")};
    const auto three =
        byTag(buildTrayMenu(statusMenuState(settings, false)), TrayMenuTag::snapshots).children;
    ASSERT_EQ(three.size(), 5u);
    EXPECT_EQ(three[0].command, StatusCommand::saveSnapshot);
    EXPECT_EQ(three[1].kind, Kind::separator);
    for (std::size_t i = 0; i < 3; ++i) {
        const LayoutSnapshot& stored = settings.layoutSnapshots[i];
        EXPECT_EQ(three[i + 2].title, stored.name);
        EXPECT_EQ(three[i + 2].command, StatusCommand::restoreSnapshot);
        EXPECT_EQ(three[i + 2].snapshotID, stored.id);  // same names, still told apart
        EXPECT_EQ(three[i + 2].shortcut, "");
    }
}

TEST(TrayMenuModel, RefreshLeavesEntriesWithoutTagAlone) {
    TrayMenuState state;
    state.fencesHidden = state.cleanModeActive = state.desktopIconsHidden = true;
    auto menu = buildTrayMenu(TrayMenuState{});
    for (auto& e : menu) refreshStatusEntry(e, state);
    EXPECT_EQ(menu, buildTrayMenu(state));
    EXPECT_EQ(menu[0].title, "New Empty Fence");
}

}  // namespace
}  // namespace zandle
