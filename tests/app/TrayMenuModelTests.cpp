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
        {Kind::action, "新建空围栏", StatusCommand::newFence, "Ctrl+N", TrayMenuTag::none},
        {Kind::action, "框选新建围栏", StatusCommand::drawFence, "Ctrl+Alt+N", TrayMenuTag::none},
        {Kind::action, "新建文件夹门户…", StatusCommand::newPortal, "Ctrl+P", TrayMenuTag::none},
        {Kind::separator, "", StatusCommand::none, "", TrayMenuTag::none},
        {Kind::action, "清爽桌面", StatusCommand::toggleClean, "Ctrl+Alt+F", TrayMenuTag::cleanDesktop},
        {Kind::action, "隐藏所有围栏", StatusCommand::toggleFences, "Ctrl+Alt+H", TrayMenuTag::fences},
        {Kind::action, "隐藏桌面真实图标", StatusCommand::toggleDesktopIcons, "",
         TrayMenuTag::desktopIcons},
        {Kind::submenu, "布局快照", StatusCommand::none, "", TrayMenuTag::snapshots},
        {Kind::separator, "", StatusCommand::none, "", TrayMenuTag::none},
        {Kind::action, "设置…", StatusCommand::openSettings, "Ctrl+,", TrayMenuTag::none},
        {Kind::action, "关于 Zandle", StatusCommand::about, "", TrayMenuTag::none},
        {Kind::separator, "", StatusCommand::none, "", TrayMenuTag::none},
        {Kind::action, "退出 Zandle", StatusCommand::quit, "Ctrl+Q", TrayMenuTag::none},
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
            settings.fencesHidden ? Expect{"显示所有围栏", false} : Expect{"隐藏所有围栏", false};
        const Expect clean =
            settings.cleanModeActive ? Expect{"退出清爽桌面", true} : Expect{"清爽桌面", false};
        const Expect icons =
            iconsHidden ? Expect{"恢复桌面真实图标", true} : Expect{"隐藏桌面真实图标", false};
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
    EXPECT_EQ(empty[0].title, "保存当前布局");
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
    EXPECT_EQ(menu[0].title, "新建空围栏");
}

}  // namespace
}  // namespace zandle
