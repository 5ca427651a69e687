#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "Zandle/Application.h"
#include "Zandle/Settings/SettingsWindow.h"
#include "tests/app/support/SettingsFixture.h"

namespace zandle {
namespace {

// The whole settings window: sections in order, one keyboard path through them.
class SettingsWindowTest : public test::SettingsFixture {
protected:
    std::unique_ptr<SettingsWindow> makeWindow() {
        auto window = std::make_unique<SettingsWindow>(fx.store, icons, login, fx.fileActions);
        window->show();
        return window;
    }
};

// Rows built after the window opened still come in their place when the user presses Tab.
TEST_F(SettingsWindowTest, TabFollowsTheWindowFromTopToBottomAfterRowsAreRebuilt) {
    auto window = makeWindow();
    const Fence a = fx.addFence({0, 0, 300, 200}, "A");
    fx.store->saveLayoutSnapshot(std::string("一"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto nextByTab = [](QWidget* w) {
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible());
        return w;
    };
    QWidget* w = child<QCheckBox>(*window, QStringLiteral("doubleClickToggle"));
    ASSERT_NE(w, nullptr);
    QWidget* block = fenceBlock(*window, a);
    ASSERT_NE(block, nullptr);
    w = nextByTab(w);
    EXPECT_EQ(w, block->findChild<QSlider*>(QStringLiteral("opacity")));
    w = nextByTab(nextByTab(w));
    EXPECT_EQ(w, block->findChild<QCheckBox*>(QStringLiteral("clearGlass")));
    w = nextByTab(w);
    EXPECT_EQ(w, button(*window, QStringLiteral("Save Current Layout")));
    w = nextByTab(w);
    EXPECT_EQ(w, button(*window, QStringLiteral("Restore")));
    w = nextByTab(nextByTab(w));
    EXPECT_EQ(w, button(*window, QStringLiteral("Show in File Manager")));
}

// The application keeps one settings window at a time and builds a fresh one once it is closed.
TEST(ApplicationSettingsTest, OneWindowAtATime) {
    test::ensureApplication();
    test::TempFolder home;
    std::filesystem::create_directories(home / "Desktop");
    Application application(test::fakeAppServices(home.path()).services);

    const auto settingsWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("Zandle Settings") && w->isVisible()) ++n;
        return n;
    };
    EXPECT_EQ(application.settingsWindow(), nullptr);
    application.openSettings();
    QWidget* first = application.settingsWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(560, 700));
    EXPECT_EQ(first->minimumSize(), QSize(480, 480));
    // SettingsWindow has no meta-object of its own, so findChild<SettingsWindow*> would take
    // any widget for one: each child is asked what it is.
    const QList<QWidget*> children = first->findChildren<QWidget*>();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](QWidget* w) { return dynamic_cast<SettingsWindow*>(w) != nullptr; }),
              1);
    application.openSettings();
    EXPECT_EQ(application.settingsWindow(), first);
    EXPECT_EQ(settingsWindows(), 1);

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(application.settingsWindow(), nullptr);
    EXPECT_EQ(settingsWindows(), 0);
    application.openSettings();
    ASSERT_NE(application.settingsWindow(), nullptr);
    EXPECT_EQ(settingsWindows(), 1);
}

}  // namespace
}  // namespace zandle
