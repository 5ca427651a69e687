/*
 * Drives DesktopClickMonitor with a fake pointer monitor, fake screens and a manually advanced
 * main queue, so each test sets the clicks, window list, active window and time. The pointer
 * reports a click at once, but the monitor handles it only when the queue runs. A double-click on
 * empty desktop schedules a confirmation. If the queue is advanced far enough and nothing new
 * opened, that confirmation calls onCleanToggle.
 */
#include <gtest/gtest.h>

#include "Platform/PointerMonitor/FakePointerMonitor.h"
#include "Zandle/Input/DesktopClickMonitor.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/app/support/ManualMainQueue.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t ownPid = 4242;
const ActiveWindow fileManager{1, 900, "pcmanfm", "Pcmanfm"};
const ActiveWindow editor{11, 778, "gedit", "Gedit"};

// A 1440 x 900 screen with pcmanfm's desktop behind one application window (500, 100, 400, 300)
// and one fence panel (100, 100, 300, 200) of this process.
class DesktopClickMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Front to back: the fence of ownPid, an xterm window, then pcmanfm's full-screen desktop
        // window of pid 900.
        pointer.windows = std::vector<ListedWindow>{
            {50, {100, 100, 300, 200}, ownPid, "zandle", "zandle", false, false},
            {60, {500, 100, 400, 300}, 777, "xterm", "XTerm", false, true},
            {1, {0, 0, 1440, 900}, 900, "pcmanfm", "pcmanfm", true, false},
        };
        pointer.active = fileManager;
        pointer.interval = 500ms;
        // Every test judges the monitor only by this count of confirmed toggles.
        monitor.onCleanToggle = [this] { ++toggles; };
    }

    // A click reported by the pointer, handled on the next turn of the main queue.
    void click(Point point, double seconds) {
        ASSERT_TRUE(pointer.click(point, seconds));
        queue->runDue();
    }
    void openWindow(std::uint32_t id) {
        // A new ordinary pcmanfm window of pid 901, which the confirmation sees as something the
        // double-click opened.
        pointer.windows->push_back({id, {700, 500, 300, 200}, 901, "pcmanfm", "pcmanfm", false, true});
    }

    FakePointerMonitor pointer;
    test::FakeScreens screens;
    std::shared_ptr<test::ManualMainQueue> queue = std::make_shared<test::ManualMainQueue>();
    // The identity callback always names pcmanfm, so only pcmanfm's desktop window counts as the
    // desktop.
    DesktopClickMonitor monitor{pointer, screens, queue,
                                [] {
                                    return DesktopWindowIdentity{{"pcmanfm"}, {"pcmanfm"}, false};
                                },
                                ownPid};
    int toggles = 0;
};

TEST_F(DesktopClickMonitorTest, ADoubleClickOnTheDesktopTogglesOnceAfterTheConfirmationDelay) {
    monitor.start();
    click({1200, 700}, 100.0);
    click({1204, 700}, 100.2);
    // Here the confirmation lands 420 ms after the second click. At 419 ms nothing has happened,
    // one more millisecond gives the single toggle, and further time adds none.
    queue->advance(419ms);
    EXPECT_EQ(toggles, 0);
    queue->advance(1ms);
    EXPECT_EQ(toggles, 1);
    queue->advance(2s);
    EXPECT_EQ(toggles, 1);
}

TEST_F(DesktopClickMonitorTest, ClicksTooFarApartScheduleNothingAndTheSecondStartsAPair) {
    monitor.start();
    click({1200, 700}, 100.0);
    // Twelve points from the first click is too far, so nothing is scheduled and this click is
    // remembered in the first one's place.
    click({1212, 700}, 100.2);
    queue->advance(1s);
    EXPECT_EQ(toggles, 0);
    click({1214, 700}, 100.3);  // pairs with the second click
    queue->advance(1s);
    EXPECT_EQ(toggles, 1);
}

TEST_F(DesktopClickMonitorTest, ASecondClickOnAFenceSchedulesNothingAndForgetsTheFirst) {
    monitor.start();
    click({380, 290}, 100.0);  // the desktop just outside the fence
    // A click on the fence is not the desktop and drops the remembered click, so the next click
    // has nothing to pair with even though it lies one point from the first.
    click({150, 150}, 100.1);  // the fence
    click({381, 290}, 100.2);  // would pair with the first, were it still remembered
    queue->advance(1s);
    EXPECT_EQ(toggles, 0);
}

TEST_F(DesktopClickMonitorTest, AClickOnAnotherWindowCancelsThePendingConfirmation) {
    monitor.start();
    click({1200, 700}, 100.0);
    click({1200, 700}, 100.1);
    queue->advance(200ms);
    // A click on the xterm window 200 ms into the wait cancels the scheduled confirmation.
    click({600, 200}, 100.3);
    queue->advance(1s);
    EXPECT_EQ(toggles, 0);
}

TEST_F(DesktopClickMonitorTest, ADoubleClickThatOpensAWindowDoesNotToggle) {
    monitor.start();
    click({1200, 700}, 100.0);
    click({1200, 700}, 100.1);
    queue->advance(300ms);
    // The window appears before the 420 ms run out, so the confirmation finds an id that was not
    // in the baseline.
    openWindow(70);
    queue->advance(200ms);
    EXPECT_EQ(toggles, 0);
}

TEST_F(DesktopClickMonitorTest, ADoubleClickWithAnotherApplicationInFrontAtConfirmationDoesNotToggle) {
    monitor.start();
    click({1200, 700}, 100.0);
    click({1200, 700}, 100.1);
    pointer.active = editor;
    queue->advance(500ms);
    EXPECT_EQ(toggles, 0);
}

TEST_F(DesktopClickMonitorTest, ThePointerMonitorHandsClicksOnWithoutReadingTheWindowList) {
    monitor.start();
    ASSERT_TRUE(pointer.click({1200, 700}, 100.0));
    EXPECT_EQ(pointer.windowListCalls, 0);
    queue->runDue();
    // The list is read when the queue handles the click, not inside the pointer callback: one read
    // per click.
    EXPECT_EQ(pointer.windowListCalls, 1) << "one window-list query per click";
}

TEST_F(DesktopClickMonitorTest, AnUnreadableWindowListMeansNotTheDesktop) {
    monitor.start();
    // With no window list, no click can be judged as the desktop, so no pair forms.
    pointer.windows = std::nullopt;
    click({1200, 700}, 100.0);
    click({1200, 700}, 100.1);
    queue->advance(1s);
    EXPECT_EQ(toggles, 0);
}

TEST_F(DesktopClickMonitorTest, StartIsIdempotentAndStopCancelsThePendingConfirmation) {
    testing::internal::CaptureStderr();
    monitor.start();
    monitor.start();
    // A second start neither logs again nor starts the pointer again.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zandle: desktop double-click monitor active\n");
    EXPECT_EQ(pointer.startCalls, 1);
    click({1200, 700}, 100.0);
    click({1200, 700}, 100.1);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    queue->advance(1s);
    EXPECT_EQ(toggles, 0);
    monitor.stop();  // stopped already: nothing happens
    EXPECT_FALSE(pointer.click({1200, 700}, 101.0)) << "a stopped monitor hears no clicks";
}

TEST_F(DesktopClickMonitorTest, WithoutXInput2TheMonitorLogsAndStaysOff) {
    pointer.available = false;
    testing::internal::CaptureStderr();
    monitor.start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zandle: XInput 2 is not available: the desktop double-click is off\n");
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(DesktopClickMonitorTest, ScreensAreMeasuredInTheDisplaysCoordinates) {
    // A second screen above the primary one, in document coordinates (y up): at the display's
    // y = -800. A desktop window there must cover 95 % of that screen.
    screens.frames = {{0, 0, 1440, 900}, {0, 900, 1000, 800}};
    monitor.start();
    // 900 of 1000 wide is 90 %, below the 95 % a desktop window needs, so the point is not empty
    // desktop.
    pointer.windows = std::vector<ListedWindow>{{1, {0, -800, 900, 800}, 900, "pcmanfm", "pcmanfm", true, false}};
    click({100, -700}, 100.0);
    click({100, -700}, 100.1);
    queue->advance(1s);
    EXPECT_EQ(toggles, 0) << "90 % of the screen's width is a window, not the desktop";
    pointer.windows = std::vector<ListedWindow>{{1, {0, -800, 960, 768}, 900, "pcmanfm", "pcmanfm", true, false}};
    // Clicks at 102 s are far past the 0.5 s interval, so they form a fresh pair rather than
    // joining the earlier ones.
    click({100, -700}, 102.0);
    click({100, -700}, 102.1);
    queue->advance(1s);
    EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace zandle
