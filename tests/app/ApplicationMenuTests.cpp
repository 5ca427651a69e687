/*
 * Drives the application's shared menu the way a user would, with no tray in the offscreen test
 * platform. Entries are found by their visible text and triggered synchronously. Open() raises
 * aboutToShow, which the application uses to refresh the labels and check marks. So toggled labels
 * such as "Show All Fences" only appear after it has been called. The tests also check that
 * without a tray every fence menu carries the shared menu as its last entry, and that About reuses
 * one dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include "Zandle/AboutDialog.h"
#include "Zandle/Application.h"
#include "Zandle/Fence/FenceManager.h"
#include "Zandle/Fence/FenceView.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "Zandle/Tray/TrayIcon.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

// Looks only at the menu's own actions, not into submenus, and returns the first exact text match
// or null.
QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

// The application as the program builds it (offscreen: no tray), with fake desktop services.
class ApplicationMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        std::filesystem::create_directories(home / "Desktop");
        test::FakeAppServices fake = test::fakeAppServices(home.path());
        desktopIcons = fake.desktopIcons;
        AppServices& services = fake.services;
        application = std::make_unique<Application>(std::move(services));
        // Only the launch is captured, so launchLog holds just the start-up messages.
        testing::internal::CaptureStderr();
        application->start();
        launchLog = testing::internal::GetCapturedStderr();
    }

    QMenu& menu() { return *application->trayIcon()->menu(); }
    // A missing entry fails the test here instead of crashing on null; trigger runs the action
    // before returning.
    void choose(const QString& title) {
        QAction* action = actionTitled(menu(), title);
        ASSERT_NE(action, nullptr) << title.toStdString();
        action->trigger();
    }
    // Opens the menu as the tray does: the application refreshes it first.
    void open() { Q_EMIT menu().aboutToShow(); }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const Fence& f : application->store().document().fences) out.push_back(f.title);
        return out;
    }

    test::TempFolder home;
    test::FakeDesktopIcons* desktopIcons = nullptr;
    std::unique_ptr<Application> application;
    std::string launchLog;
};

TEST_F(ApplicationMenuTest, NewEmptyFenceEntryAddsNewFencesWithWindows) {
    choose("New Empty Fence");
    choose("New Empty Fence");
    // The first run already made the "Desktop" fence, so two new ones make three fences and three
    // controllers.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Desktop", "New Fence", "New Fence"}));
    EXPECT_EQ(application->manager()->controllerCount(), 3u);
    const auto& fences = application->store().document().fences;
    EXPECT_NE(fences[1].frame.rect(), fences[2].frame.rect());  // the second goes to the next free spot
}

// Each toggle changes the store at once, but the menu's label only changes at its next opening,
// hence the calls to open() between choices.
TEST_F(ApplicationMenuTest, TogglesReachTheStoreAndTheMenuFollowsAtTheNextOpening) {
    choose("Hide All Fences");
    EXPECT_TRUE(application->store().document().settings.fencesHidden);
    open();
    ASSERT_NE(actionTitled(menu(), "Show All Fences"), nullptr);

    choose("Show All Fences");
    open();
    choose("Clean Desktop");
    EXPECT_TRUE(application->store().document().settings.cleanModeActive);
    open();
    ASSERT_NE(actionTitled(menu(), "Exit Clean Desktop"), nullptr);
    EXPECT_TRUE(actionTitled(menu(), "Exit Clean Desktop")->isChecked());

    choose("Exit Clean Desktop");
    open();
    const bool iconsBefore = desktopIcons->hidden;
    // The fake's current state decides which label to expect, so the test holds whichever way the
    // icons started.
    choose(iconsBefore ? "Restore Desktop Icons" : "Hide Desktop Icons");
    EXPECT_EQ(desktopIcons->hidden, !iconsBefore);
    EXPECT_EQ(application->store().document().settings.hideRealDesktopIcons, !iconsBefore);
}

TEST_F(ApplicationMenuTest, WithoutATrayEveryFenceMenuCarriesTheMenuAndItIsLoggedOnce) {
    ASSERT_FALSE(application->trayIcon()->hasTray());
    const std::string line = "Zandle: no system tray; the menu is in every fence's menu\n";
    EXPECT_NE(launchLog.find(line), std::string::npos) << launchLog;
    // The same position from find and rfind means the line appears exactly once.
    EXPECT_EQ(launchLog.find(line), launchLog.rfind(line));

    choose("New Empty Fence");
    for (const Fence& fence : application->store().document().fences) {
        testing::internal::CaptureStderr();
        QMenu* fenceMenu = application->manager()->controller(fence.id)->view().makeFenceMenu();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // not logged again
        ASSERT_NE(fenceMenu, nullptr);
        // The shared menu is attached as the last entry, titled "Zandle".
        QAction* zandle = fenceMenu->actions().last();
        EXPECT_EQ(zandle->text(), "Zandle");
        EXPECT_EQ(zandle->menu(), &menu());
        // Deleting a fence menu must leave the shared menu alive; the checks after the loop depend
        // on that.
        delete fenceMenu;
    }
    // The shared menu survives the fence menus it was shown in.
    ASSERT_NE(actionTitled(menu(), "New Empty Fence"), nullptr);
    choose("New Empty Fence");
    EXPECT_EQ(titles().size(), 3u);
}

TEST_F(ApplicationMenuTest, AboutShowsNameVersionDescriptionLicenceAndDocument) {
    choose("About Zandle");
    AboutDialog* about = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<AboutDialog*>(w); d && d->isVisible()) about = d;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Zandle");
    auto text = [about](const char* name) { return about->findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(text("name"), "Zandle");
    EXPECT_EQ(text("version"), QStringLiteral("Version ") + QStringLiteral(ZANDLE_VERSION));
    EXPECT_FALSE(QStringLiteral(ZANDLE_VERSION).isEmpty());
    EXPECT_FALSE(text("description").isEmpty());
    EXPECT_FALSE(text("licence").isEmpty());
    // The document label ends with the path of the settings file under the temporary home.
    EXPECT_TRUE(text("document")
                    .endsWith(QString::fromStdString((home / "data" / "Zandle" / "fences.json").string())))
        << text("document").toStdString();

    choose("About Zandle");  // asked again: the same window, not a second one
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<AboutDialog*>(w) && w->isVisible()) ++open;
    EXPECT_EQ(open, 1);
}

}  // namespace
}  // namespace zandle
