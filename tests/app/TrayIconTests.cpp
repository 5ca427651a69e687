#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "Zandle/Tray/TrayIcon.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

QStringList titles(QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

class TrayIconTest : public ::testing::Test {
protected:
    test::StoreFixture fx;
    test::FakeDesktopIcons icons;
    TrayIcon bar{fx.store, icons};

    QMenu& menu() { return *bar.menu(); }
    QMenu& snapshots() { return *actionTitled(menu(), "Layout Snapshots")->menu(); }
    void choose(QMenu& in, const QString& title) {
        QAction* action = actionTitled(in, title);
        ASSERT_NE(action, nullptr) << title.toStdString();
        action->trigger();
    }
};

TEST_F(TrayIconTest, QtMenuShowsTheRowsWithTheirKeys) {
    EXPECT_EQ(titles(menu()),
              (QStringList{"New Empty Fence", "Draw New Fence", "New Folder Portal…", "—", "Clean Desktop",
                           "Hide All Fences", "Hide Desktop Icons", "Layout Snapshots", "—", "Settings…",
                           "About Zandle", "—", "Quit Zandle"}));
    const std::pair<QString, QString> keys[] = {
        {"New Empty Fence", ""},
        {"Draw New Fence", "Ctrl+Alt+N"},
        {"New Folder Portal…", ""},
        {"Clean Desktop", "Ctrl+Alt+F"},
        {"Hide All Fences", "Ctrl+Alt+H"},
        {"Hide Desktop Icons", ""},
        {"Settings…", ""},
        {"About Zandle", ""},
        {"Quit Zandle", ""},
    };
    for (const auto& [title, key] : keys)
        EXPECT_EQ(actionTitled(menu(), title)->shortcut().toString(QKeySequence::PortableText), key)
            << title.toStdString();
    for (QAction* a : menu().actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(menu().title(), "Zandle");
}

TEST_F(TrayIconTest, RefreshFollowsTheDocumentAndTheFileManager) {
    fx.store->updateSettings([](AppSettings& s) {
        s.fencesHidden = true;
        s.cleanModeActive = true;
    });
    icons.hidden = true;
    EXPECT_EQ(actionTitled(menu(), "Show All Fences"), nullptr);  // not before the refresh
    bar.refreshMenu();
    for (const char* title : {"Show All Fences", "Exit Clean Desktop", "Restore Desktop Icons"})
        ASSERT_NE(actionTitled(menu(), title), nullptr) << title;
    EXPECT_FALSE(actionTitled(menu(), "Show All Fences")->isChecked());
    EXPECT_TRUE(actionTitled(menu(), "Exit Clean Desktop")->isChecked());
    EXPECT_TRUE(actionTitled(menu(), "Restore Desktop Icons")->isChecked());

    fx.store->updateSettings([](AppSettings& s) {
        s.fencesHidden = false;
        s.cleanModeActive = false;
    });
    icons.hidden = false;
    bar.refreshMenu();
    EXPECT_FALSE(actionTitled(menu(), "Clean Desktop")->isChecked());
    EXPECT_FALSE(actionTitled(menu(), "Hide Desktop Icons")->isChecked());
    EXPECT_NE(actionTitled(menu(), "Hide All Fences"), nullptr);
}

TEST_F(TrayIconTest, SnapshotSubmenuIsRebuiltAndItsEntriesWork) {
    EXPECT_EQ(titles(snapshots()), QStringList{"Save Current Layout"});
    const Fence fence = fx.addFence({100, 100, 300, 200});
    choose(snapshots(), "Save Current Layout");
    ASSERT_EQ(fx.store->document().settings.layoutSnapshots.size(), 1u);
    EXPECT_EQ(titles(snapshots()), QStringList{"Save Current Layout"});  // shows at the next opening
    fx.store->saveLayoutSnapshot("二");
    fx.store->saveLayoutSnapshot("三");
    bar.refreshMenu();
    const auto& stored = fx.store->document().settings.layoutSnapshots;
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(titles(snapshots()),
              (QStringList{"Save Current Layout", "—", QString::fromStdString(stored[0].name), "二", "三"}));

    fx.store->updateFence(fence.id, [](Fence& f) { f.frame = StoredRect(Rect{500, 500, 300, 200}); });
    choose(snapshots(), QString::fromStdString(stored[0].name));
    EXPECT_EQ(fx.store->fence(fence.id)->frame.rect(), (Rect{100, 100, 300, 200}));
}

TEST_F(TrayIconTest, EachEntryCallsItsOwnCallbackAndUnsetOnesDoNothing) {
    const FenceDocument before = fx.store->document();
    // With no callback set, choosing every forwarding entry changes nothing and raises nothing.
    for (const char* title : {"New Empty Fence", "Draw New Fence", "New Folder Portal…", "Clean Desktop",
                              "Hide All Fences", "Hide Desktop Icons", "Settings…", "About Zandle"})
        choose(menu(), title);
    EXPECT_EQ(fx.store->document(), before);
    EXPECT_TRUE(icons.calls.empty());

    std::vector<std::string> called;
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
        {"New Empty Fence", "newFence"},     {"Draw New Fence", "drawFence"},
        {"New Folder Portal…", "newPortal"}, {"Clean Desktop", "toggleClean"},
        {"Hide All Fences", "toggleFences"}, {"Hide Desktop Icons", "toggleDesktopIcons"},
        {"Settings…", "openSettings"},       {"About Zandle", "about"},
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
    Q_EMIT menu().aboutToShow();
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace zandle
