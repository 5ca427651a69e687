/*
 * Tests the widget-free tray menu model. buildTrayMenu turns a TrayMenuState into rows,
 * statusMenuState derives that state from AppSettings plus the real icons' state, and
 * refreshStatusEntry updates one row in place. The tests pin the layout: thirteen rows, separators
 * only between groups, and each tray command exactly once. They also pin the tags on the rows that
 * follow state, the shortcut strings, and the titles and check marks in all eight combinations of
 * the three switches. The snapshot submenu is checked with none and with three entries.
 * QKeySequence is used only to check shortcut text.
 */
#include <gtest/gtest.h>

#include <QKeySequence>
#include <map>
#include <set>

#include "Zandle/Tray/TrayMenuModel.h"
#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/LayoutSnapshot.h"

namespace zandle {
namespace {

using Kind = TrayMenuEntry::Kind;

// Returns the first row with the tag. When none has it, the test fails and a static default entry
// is returned, so the caller gets no dangling reference.
const TrayMenuEntry& byTag(const std::vector<TrayMenuEntry>& menu, TrayMenuTag tag) {
    for (const auto& e : menu)
        if (e.tag == tag) return e;
    static const TrayMenuEntry none;
    ADD_FAILURE() << "no entry with tag " << int(tag);
    return none;
}

// Each call draws a fresh random id, so two snapshots with the same name are still distinct.
LayoutSnapshot snapshot(std::string name) {
    LayoutSnapshot s;
    s.id = Uuid::random();
    s.name = std::move(name);
    return s;
}

TEST(TrayMenuModel, ThirteenRowsReachEveryCommandOnceBetweenSeparatorsThatSplitGroups) {
    const auto menu = buildTrayMenu(TrayMenuState{});
    ASSERT_EQ(menu.size(), 13u);
    std::map<StatusCommand, int> commands;
    std::set<std::string> titles;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const TrayMenuEntry& e = menu[i];
        EXPECT_FALSE(e.checked) << "nothing is on in the default state";
        if (e.kind == Kind::separator) {
            // A separator splits two groups: never first, last or next to another.
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, menu.size());
            // Checking only the previous row is enough: two adjacent separators are caught at the
            // second one.
            EXPECT_NE(menu[i - 1].kind, Kind::separator);
            EXPECT_TRUE(e.title.empty() && e.shortcut.empty() && e.command == StatusCommand::none);
            continue;
        }
        EXPECT_FALSE(e.title.empty());
        // insert's second member is false on a duplicate, so no two rows may share a title.
        EXPECT_TRUE(titles.insert(e.title).second) << "two rows read " << e.title;
        // std::map starts a missing command's count at zero, so commands never listed still read
        // as 0 below.
        ++commands[e.command];
    }
    // Every command of the tray is one row; the snapshot commands live in their submenu.
    for (const StatusCommand c :
         {StatusCommand::newFence, StatusCommand::drawFence, StatusCommand::newPortal,
          StatusCommand::toggleClean, StatusCommand::toggleFences, StatusCommand::toggleDesktopIcons,
          StatusCommand::openSettings, StatusCommand::about, StatusCommand::quit})
        EXPECT_EQ(commands[c], 1) << "command " << int(c);
    EXPECT_EQ(commands[StatusCommand::saveSnapshot] + commands[StatusCommand::restoreSnapshot], 0);
    // Counts one: the submenu row is the only row whose command is none.
    EXPECT_EQ(commands[StatusCommand::none], 1) << "only the snapshot submenu has no command";
    EXPECT_EQ(byTag(menu, TrayMenuTag::snapshots).kind, Kind::submenu);
    EXPECT_EQ(menu.back().command, StatusCommand::quit);
}

TEST(TrayMenuModel, RowsThatFollowTheStateAreTaggedForIt) {
    const auto menu = buildTrayMenu(TrayMenuState{});
    const std::pair<StatusCommand, TrayMenuTag> expected[] = {
        {StatusCommand::toggleClean, TrayMenuTag::cleanDesktop},
        {StatusCommand::toggleFences, TrayMenuTag::fences},
        {StatusCommand::toggleDesktopIcons, TrayMenuTag::desktopIcons},
    };
    for (const auto& [command, tag] : expected) EXPECT_EQ(byTag(menu, tag).command, command) << int(tag);
    int tagged = 0;
    // Each bool adds 0 or 1, so this counts the rows with any tag.
    for (const auto& e : menu) tagged += e.tag != TrayMenuTag::none;
    EXPECT_EQ(tagged, 4) << "the three switches and the snapshot submenu";
}

TEST(TrayMenuModel, KeysAreValidDistinctAndShowTheGlobalHotKeys) {
    const auto menu = buildTrayMenu(TrayMenuState{});
    std::map<StatusCommand, std::string> keyOf;
    std::set<std::string> keys;
    for (const auto& e : menu) {
        if (e.shortcut.empty()) continue;
        keyOf[e.command] = e.shortcut;
        EXPECT_TRUE(keys.insert(e.shortcut).second) << e.shortcut << " is on two rows";
        // The text is what Qt writes for the sequence it reads, so the menu shows it unchanged.
        const QKeySequence sequence =
            QKeySequence::fromString(QString::fromStdString(e.shortcut), QKeySequence::PortableText);
        // count() is the number of key chords; one means a single combination, not a sequence such
        // as Ctrl+K, Ctrl+S.
        EXPECT_EQ(sequence.count(), 1) << e.shortcut;
        // The text must survive a read and write unchanged, which rejects spellings Qt would
        // normalise differently.
        EXPECT_EQ(sequence.toString(QKeySequence::PortableText).toStdString(), e.shortcut);
    }
    // The two combinations that work from anywhere, as the read-me names them.
    EXPECT_EQ(keyOf[StatusCommand::toggleClean], "Ctrl+Alt+F");
    EXPECT_EQ(keyOf[StatusCommand::drawFence], "Ctrl+Alt+N");
}

TEST(TrayMenuModel, StatefulTitlesAndCheckMarksInEveryState) {
    struct Expect {
        std::string title;
        bool checked;
    };
    // Runs all eight combinations: bit 0 hides the fences, bit 1 turns on clean mode, bit 2 hides
    // the icons. For example, 5 means fences and icons hidden, clean mode off.
    for (int bits = 0; bits < 8; ++bits) {
        AppSettings settings;
        settings.fencesHidden = bits & 1;
        settings.cleanModeActive = bits & 2;
        const bool iconsHidden = bits & 4;
        // The file manager's own state decides the icons entry, whatever the document says.
        settings.hideRealDesktopIcons = !iconsHidden;
        SCOPED_TRACE("state " + std::to_string(bits));
        // The settings' hideRealDesktopIcons is set opposite to iconsHidden, so a correct title
        // shows that the passed state wins.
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
        // In state 6 both clean mode and hidden icons are checked, so exactly two rows are; in
        // state 1 none are.
        EXPECT_EQ(checkedCount, int(clean.checked) + int(icons.checked));
    }
}

TEST(TrayMenuModel, SnapshotSubmenuWithNoneAndWithThree) {
    // The children are copied out of the temporary menu; holding a reference past this statement
    // would dangle.
    const auto empty = byTag(buildTrayMenu(TrayMenuState{}), TrayMenuTag::snapshots).children;
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].title, "保存当前布局");
    EXPECT_EQ(empty[0].command, StatusCommand::saveSnapshot);
    EXPECT_EQ(empty[0].shortcut, "");

    AppSettings settings;
    // Two snapshots share a name, so only snapshotID tells their rows apart.
    settings.layoutSnapshots = {snapshot("工作"), snapshot("快照 2"), snapshot("工作")};
    const auto three =
        byTag(buildTrayMenu(statusMenuState(settings, false)), TrayMenuTag::snapshots).children;
    // A save entry and a separator, then one row per snapshot in stored order: 1 + 1 + 3 = 5.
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
    // The chained assignment turns all three switches on.
    state.fencesHidden = state.cleanModeActive = state.desktopIconsHidden = true;
    auto menu = buildTrayMenu(TrayMenuState{});
    // Refreshing every row of the default menu with the all-on state must give the menu built from
    // that state, and untagged rows must keep their default titles.
    for (auto& e : menu) refreshStatusEntry(e, state);
    EXPECT_EQ(menu, buildTrayMenu(state));
    EXPECT_EQ(menu[0].title, "新建空围栏");
}

}  // namespace
}  // namespace zandle
