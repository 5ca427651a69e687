/*
 * Tests TrayIcon, the Qt side of the tray, over a store fixture and a fake desktop-icon switch.
 * The tests compare its QMenu row by row with the rows of buildTrayMenu. They check that
 * refreshMenu redraws titles and check marks from the settings and from the fake file manager's
 * state. They check that the snapshot submenu lists stored snapshots and restores one, and that
 * each entry calls only its own callback. Entries are found by their visible titles, so any change
 * to a title in the model must be repeated here.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "Zandle/Tray/TrayIcon.h"
#include "Zandle/Tray/TrayMenuModel.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

// Returns the first action whose text matches exactly, or nullptr when none does.
QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

QStringList titles(QMenu& menu) {
    QStringList out;
    // Separators appear as a dash, so a whole menu, separators included, can be compared with one
    // list.
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

class TrayIconTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so fx and icons exist before bar is built from
    // them.
    test::StoreFixture fx;
    test::FakeDesktopIcons icons;
    TrayIcon bar{fx.store, icons};

    QMenu& menu() { return *bar.menu(); }
    // Looked up again on each call, so a test sees the submenu as the latest refresh left it.
    QMenu& snapshots() { return *actionTitled(menu(), "布局快照")->menu(); }
    void choose(QMenu& in, const QString& title) {
        QAction* action = actionTitled(in, title);
        // An ASSERT in a void helper returns only from choose; the failure is recorded and the
        // calling test goes on.
        ASSERT_NE(action, nullptr) << title.toStdString();
        action->trigger();
    }
};

TEST_F(TrayIconTest, QtMenuShowsTheModelsRowsWithTheirKeys) {
    // The freshly built TrayIcon is expected to show the rows of a default TrayMenuState, one
    // action per row and in the same order.
    const std::vector<TrayMenuEntry> rows = buildTrayMenu(TrayMenuState{});
    const QList<QAction*> actions = menu().actions();
    ASSERT_EQ(actions.size(), qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TrayMenuEntry& row = rows[i];
        QAction* action = actions[qsizetype(i)];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(action->isSeparator(), row.kind == TrayMenuEntry::Kind::separator);
        EXPECT_EQ(action->menu() != nullptr, row.kind == TrayMenuEntry::Kind::submenu);
        if (action->isSeparator()) continue;
        EXPECT_EQ(action->text().toStdString(), row.title);
        // Compared in PortableText, the form the model stores, so "Ctrl+Alt+F" must come back
        // unchanged.
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(), row.shortcut);
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_EQ(menu().title(), "Zandle");
}

TEST_F(TrayIconTest, RefreshFollowsTheDocumentAndTheFileManager) {
    // The document changes first; the menu keeps its old rows until refreshMenu runs.
    fx.store->updateSettings([](AppSettings& s) {
        s.fencesHidden = true;
        s.cleanModeActive = true;
    });
    icons.hidden = true;
    EXPECT_EQ(actionTitled(menu(), "显示所有围栏"), nullptr);  // not before the refresh
    bar.refreshMenu();
    // After the refresh, each of the three stateful rows carries the title of its other state.
    for (const char* title : {"显示所有围栏", "退出清爽桌面", "恢复桌面真实图标"})
        ASSERT_NE(actionTitled(menu(), title), nullptr) << title;
    // The fences row only changes its title and is never checked; clean mode and hidden icons show
    // check marks.
    EXPECT_FALSE(actionTitled(menu(), "显示所有围栏")->isChecked());
    EXPECT_TRUE(actionTitled(menu(), "退出清爽桌面")->isChecked());
    EXPECT_TRUE(actionTitled(menu(), "恢复桌面真实图标")->isChecked());

    fx.store->updateSettings([](AppSettings& s) {
        s.fencesHidden = false;
        s.cleanModeActive = false;
    });
    // The fake file manager's own state, which refreshMenu reads separately from the document's
    // settings.
    icons.hidden = false;
    bar.refreshMenu();
    EXPECT_FALSE(actionTitled(menu(), "清爽桌面")->isChecked());
    EXPECT_FALSE(actionTitled(menu(), "隐藏桌面真实图标")->isChecked());
    EXPECT_NE(actionTitled(menu(), "隐藏所有围栏"), nullptr);
}

TEST_F(TrayIconTest, SnapshotSubmenuIsRebuiltAndItsEntriesWork) {
    // With no snapshots the submenu holds only the save entry.
    EXPECT_EQ(titles(snapshots()), QStringList{"保存当前布局"});
    const Fence fence = fx.addFence({100, 100, 300, 200});
    choose(snapshots(), "保存当前布局");
    ASSERT_EQ(fx.store->document().settings.layoutSnapshots.size(), 1u);
    EXPECT_EQ(titles(snapshots()), QStringList{"保存当前布局"});  // shows at the next opening
    // Snapshots saved directly through the store, not through the menu, appear after an explicit
    // refreshMenu.
    fx.store->saveLayoutSnapshot("二");
    fx.store->saveLayoutSnapshot("三");
    bar.refreshMenu();
    const auto& stored = fx.store->document().settings.layoutSnapshots;
    ASSERT_EQ(stored.size(), 3u);
    // The first snapshot's name comes from the store, so it is read back instead of spelled out;
    // stored entries follow a separator in saving order.
    EXPECT_EQ(titles(snapshots()),
              (QStringList{"保存当前布局", "—", QString::fromStdString(stored[0].name), "二", "三"}));

    // The fence moves away after the first snapshot, so restoring that snapshot from the menu must
    // bring it back to its saved frame.
    fx.store->updateFence(fence.id, [](Fence& f) { f.frame = StoredRect(Rect{500, 500, 300, 200}); });
    choose(snapshots(), QString::fromStdString(stored[0].name));
    EXPECT_EQ(fx.store->fence(fence.id)->frame.rect(), (Rect{100, 100, 300, 200}));
}

TEST_F(TrayIconTest, EachEntryCallsItsOwnCallbackAndUnsetOnesDoNothing) {
    // A copy of the whole document, compared afterwards to prove that choosing the entries changed
    // nothing.
    const FenceDocument before = fx.store->document();
    // With no callback set, choosing every forwarding entry changes nothing and raises nothing.
    for (const char* title : {"新建空围栏", "框选新建围栏", "新建文件夹门户…", "清爽桌面", "隐藏所有围栏",
                              "隐藏桌面真实图标", "设置…", "关于 Zandle"})
        choose(menu(), title);
    EXPECT_EQ(fx.store->document(), before);
    EXPECT_TRUE(icons.calls.empty());

    std::vector<std::string> called;
    // record(name) builds a callback that appends name; each entry must then produce exactly its
    // own name, once.
    auto record = [&called](const char* name) { return [&called, name] { called.push_back(name); }; };
    bar.onNewFence = record("newFence");
    bar.onDrawFence = record("drawFence");
    bar.onNewPortalFence = record("newPortal");
    bar.onToggleClean = record("toggleClean");
    bar.onToggleFences = record("toggleFences");
    bar.onToggleDesktopIcons = record("toggleDesktopIcons");
    bar.onOpenSettings = record("openSettings");
    bar.onAbout = record("about");
    const std::pair<const char*, const char*> table[] = {
        {"新建空围栏", "newFence"},       {"框选新建围栏", "drawFence"},
        {"新建文件夹门户…", "newPortal"}, {"清爽桌面", "toggleClean"},
        {"隐藏所有围栏", "toggleFences"}, {"隐藏桌面真实图标", "toggleDesktopIcons"},
        {"设置…", "openSettings"},        {"关于 Zandle", "about"},
    };
    for (const auto& [title, name] : table) {
        called.clear();
        choose(menu(), title);
        EXPECT_EQ(called, std::vector<std::string>{name}) << title;
    }
}

TEST_F(TrayIconTest, OpeningTheMenuAsksForARefreshFirst) {
    int opened = 0;
    bar.onMenuWillOpen = [&] { ++opened; };
    // Emitting aboutToShow by hand stands in for opening the menu; onMenuWillOpen must run once
    // for that one opening.
    Q_EMIT menu().aboutToShow();
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace zandle
