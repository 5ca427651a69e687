/*
 * Checks how a launched application wires its hot keys and its double-click monitor, using fake
 * hot key and pointer services. Each test may write a settings document first and then launches,
 * so what is stored on disk decides which keys get registered. The launch captures stderr so tests
 * can match the registration and monitor log lines. Fake key presses and clicks take effect
 * through the event loop, so state checks wait on runEventsUntil.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "Platform/HotKeys/FakeHotKeyService.h"
#include "Platform/PointerMonitor/FakePointerMonitor.h"
#include "Zandle/Application.h"
#include "Zandle/Input/DesktopClickMonitor.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

constexpr KeyModifiers ctrlAlt = KeyModifiers::control | KeyModifiers::alt;

// The application's hot keys and double-click monitor over fake services.
class ApplicationInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        std::filesystem::create_directories(home / "Desktop");
    }

    // Writes the document the application reads at launch; it has to be called before launch().
    void writeDocument(const std::string& json) {
        std::filesystem::create_directories(home / "data" / "Zandle");
        test::writeText(home / "data" / "Zandle" / "fences.json", json);
    }

    // Keeps raw pointers to the fakes before their ownership moves into the application, and
    // records everything written to stderr during construction and start.
    std::unique_ptr<Application> launch() {
        test::FakeAppServices fake = test::fakeAppServices(home.path());
        AppServices& services = fake.services;
        auto keys = std::make_unique<FakeHotKeyService>();
        hotKeys = keys.get();
        services.hotKeys = std::move(keys);
        auto pointerMonitor = std::make_unique<FakePointerMonitor>();
        pointer = pointerMonitor.get();
        services.pointerMonitor = std::move(pointerMonitor);
        testing::internal::CaptureStderr();
        auto application = std::make_unique<Application>(std::move(services));
        application->start();
        log = testing::internal::GetCapturedStderr();
        return application;
    }

    // Collects the key combination of each live registration, in the iteration order of the fake's
    // `live` container.
    std::vector<FakeHotKeyService::Registration> registrations() const {
        std::vector<FakeHotKeyService::Registration> all;
        for (const auto& [handle, combination] : hotKeys->live) all.push_back(combination);
        return all;
    }

    test::TempFolder home;
    FakeHotKeyService* hotKeys = nullptr;
    FakePointerMonitor* pointer = nullptr;
    std::string log;
};

TEST_F(ApplicationInputTest, LaunchRegistersTheThreeKeysAndLogsThem) {
    auto application = launch();
    // Handle 1 is the clean desktop key, 2 draw fence and 3 toggle fences, as the log lines below
    // name them.
    EXPECT_EQ(registrations(), (std::vector<FakeHotKeyService::Registration>{
                                   {1, {XK_f, ctrlAlt}}, {2, {XK_n, ctrlAlt}}, {3, {XK_h, ctrlAlt}}}));
    // All three lines must appear together and in this order.
    EXPECT_NE(log.find("Zandle: hot key cleanDesktop registered: Ctrl+Alt+F\n"
                       "Zandle: hot key drawFence registered: Ctrl+Alt+N\n"
                       "Zandle: hot key toggleFences registered: Ctrl+Alt+H\n"),
              std::string::npos)
        << log;
}

// Key code 17 with stored mask 3072 registers as T with Ctrl+Alt, and the stored mask is rewritten
// to 6144; the other two keys stay Ctrl+Alt+N and Ctrl+Alt+H whatever is stored.
TEST_F(ApplicationInputTest, AStoredOptionCapsLockMaskBecomesCtrlAltAndTheOtherKeysAreFixed) {
    writeDocument(R"({"version": 1, "fences": [], "settings": {"hasCompletedFirstRun": true,
                      "hotkeyKeyCode": 17, "hotkeyModifiers": 3072}})");
    auto application = launch();
    EXPECT_EQ(registrations(), (std::vector<FakeHotKeyService::Registration>{
                                   {1, {XK_t, ctrlAlt}}, {2, {XK_n, ctrlAlt}}, {3, {XK_h, ctrlAlt}}}));
    EXPECT_EQ(storedHotKey(application->store().document().settings), (StoredKeyCombination{17, 6144}));
}

// Mask 4864 is neither rewritten nor changed: key code 3 registers as F with Ctrl+Shift+Super, and
// the settings still hold 4864.
TEST_F(ApplicationInputTest, OtherStoredMasksAreRegisteredAsTheyAre) {
    writeDocument(R"({"version": 1, "fences": [], "settings": {"hasCompletedFirstRun": true,
                      "hotkeyKeyCode": 3, "hotkeyModifiers": 4864}})");
    auto application = launch();
    const KeyModifiers controlShiftSuper = KeyModifiers::control | KeyModifiers::shift | KeyModifiers::super;
    EXPECT_EQ(registrations().at(0), (FakeHotKeyService::Registration{1, {XK_f, controlShiftSuper}}));
    EXPECT_EQ(storedHotKey(application->store().document().settings), (StoredKeyCombination{3, 4864}));
}

TEST_F(ApplicationInputTest, TheCleanDesktopKeyTogglesTheCleanDesktop) {
    auto application = launch();
    FenceStore& store = application->store();
    ASSERT_FALSE(store.document().settings.cleanModeActive);
    // The handler's effect lands through the event loop, hence the wait after each press.
    hotKeys->press(1);
    ASSERT_TRUE(test::runEventsUntil([&] { return store.document().settings.cleanModeActive; }));
    hotKeys->press(1);
    ASSERT_TRUE(test::runEventsUntil([&] { return !store.document().settings.cleanModeActive; }));
}

// Ctrl+Alt+H hides and shows the fences alone: the clean desktop and the file manager's icons
// stay as they are.
TEST_F(ApplicationInputTest, TheFencesKeyHidesAndShowsTheFences) {
    auto application = launch();
    FenceStore& store = application->store();
    hotKeys->press(3);
    ASSERT_TRUE(test::runEventsUntil([&] { return store.document().settings.fencesHidden; }));
    EXPECT_FALSE(store.document().settings.cleanModeActive);
    hotKeys->press(3);
    ASSERT_TRUE(test::runEventsUntil([&] { return !store.document().settings.fencesHidden; }));
}

TEST_F(ApplicationInputTest, TheMonitorFollowsTheDoubleClickSetting) {
    auto application = launch();
    EXPECT_TRUE(application->clickMonitor().isRunning()) << "on by default";
    application->store().updateSettings([](AppSettings& s) { s.doubleClickToggle = false; });
    // Turning the setting off stops the monitor straight away, during updateSettings.
    EXPECT_FALSE(application->clickMonitor().isRunning());
    application->store().updateSettings([](AppSettings& s) { s.fencesHidden = true; });
    EXPECT_FALSE(application->clickMonitor().isRunning()) << "other changes leave it off";
    application->store().updateSettings([](AppSettings& s) { s.doubleClickToggle = true; });
    EXPECT_TRUE(application->clickMonitor().isRunning());
    // Two starts in all, one at launch and one on re-enabling; the unrelated change did not start
    // it.
    EXPECT_EQ(pointer->startCalls, 2);
}

TEST_F(ApplicationInputTest, WithTheSettingOffTheMonitorIsNotStartedAtLaunch) {
    writeDocument(R"({"version": 1, "fences": [], "settings": {"hasCompletedFirstRun": true,
                      "doubleClickToggle": false}})");
    auto application = launch();
    EXPECT_FALSE(application->clickMonitor().isRunning());
    // With the stored setting off, the monitor is never started and its activity line is not
    // logged.
    EXPECT_EQ(pointer->startCalls, 0);
    EXPECT_EQ(log.find("double-click monitor active"), std::string::npos);
}

TEST_F(ApplicationInputTest, ADoubleClickOnTheBareDesktopTogglesTheCleanDesktop) {
    auto application = launch();  // no desktop file manager: the root window is the desktop
    FenceStore& store = application->store();
    // An empty window list leaves only the bare desktop under the pointer.
    pointer->windows = std::vector<ListedWindow>{};
    pointer->click({700, 450}, 50.0);
    // Two clicks one pixel and 0.2 s apart count as a double-click.
    pointer->click({701, 450}, 50.2);
    ASSERT_TRUE(test::runEventsUntil([&] { return store.document().settings.cleanModeActive; }));
}

}  // namespace
}  // namespace zandle
