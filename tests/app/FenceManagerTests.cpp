/*
 * Drives a real FenceManager over the store fixture and its fake screens. It checks that the
 * manager keeps one window controller per fence as fences are added and removed, and that it hides
 * and shows panels without recreating them. It also checks that stored frames are clamped to the
 * screens at start-up and on request. Tests change the store or the screen list, then read back
 * controllers, panel geometry and stored frames.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "Zandle/Fence/FenceManager.h"
#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

class FenceManagerTest : public ::testing::Test {
protected:
    // Each test gets a fresh fixture whose screen list can be set before the manager is built.
    test::StoreFixture fx;
};

TEST_F(FenceManagerTest, OneWindowPerFenceFromConstructionOn) {
    const Fence a = fx.addFence({0, 0, 300, 200}), b = fx.addFence({400, 0, 300, 200}),
                c = fx.addFence({800, 0, 300, 200});
    FenceManager manager(fx.services());
    EXPECT_EQ(manager.controllerCount(), 3u);
    FencePanel* panelOfB = &manager.controller(b.id)->panel();
    EXPECT_TRUE(panelOfB->isVisible());

    fx.store->removeFenceKeepingFiles(b.id);
    EXPECT_EQ(manager.controllerCount(), 2u);
    EXPECT_EQ(manager.controller(b.id), nullptr);
    EXPECT_NE(manager.controller(a.id), nullptr);
    EXPECT_NE(manager.controller(c.id), nullptr);

    const Fence d = fx.addFence({0, 400, 300, 200});
    EXPECT_NE(manager.controller(d.id), nullptr);
    test::drainEvents();  // the removed window goes on the next turn of the loop
}

TEST_F(FenceManagerTest, HidingOrdersPanelsOutWithoutRecreatingThem) {
    const Fence a = fx.addFence({0, 0, 300, 200}), b = fx.addFence({400, 0, 300, 200});
    FenceManager manager(fx.services());
    FenceWindowController* before = manager.controller(a.id);

    manager.toggleHidden();
    EXPECT_TRUE(fx.store->document().settings.fencesHidden);
    EXPECT_FALSE(manager.controller(a.id)->panel().isVisible());
    EXPECT_FALSE(manager.controller(b.id)->panel().isVisible());

    manager.bringToFront(a.id);  // raising must not bring a hidden fence back
    EXPECT_FALSE(manager.controller(a.id)->panel().isVisible());

    manager.toggleHidden();
    EXPECT_TRUE(manager.controller(a.id)->panel().isVisible());
    EXPECT_TRUE(manager.controller(b.id)->panel().isVisible());
    EXPECT_EQ(manager.controller(a.id), before);
}

TEST_F(FenceManagerTest, WindowsMadeWhileHiddenStayHidden) {
    fx.addFence({0, 0, 300, 200});
    fx.store->updateSettings([](AppSettings& s) { s.fencesHidden = true; });
    int shows = 0;
    // Counts Show events on every top-level widget in the application while the manager is built
    // and a fence is added. A panel that is shown even briefly and then hidden would still fail
    // the test.
    struct ShowSpy : QObject {
        int& count;
        explicit ShowSpy(int& c) : count(c) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && qobject_cast<QWidget*>(o) &&
                static_cast<QWidget*>(o)->isWindow())
                ++count;
            // Returning false lets every event reach its target unchanged.
            return false;
        }
    } spy(shows);
    qApp->installEventFilter(&spy);
    FenceManager manager(fx.services());
    const Fence added = fx.addFence({400, 0, 300, 200});
    qApp->removeEventFilter(&spy);
    EXPECT_EQ(manager.controllerCount(), 2u);
    EXPECT_FALSE(manager.controller(added.id)->panel().isVisible());
    EXPECT_EQ(shows, 0);
}

TEST_F(FenceManagerTest, ReorderingFencesCreatesNoWindow) {
    const Fence a = fx.addFence({0, 0, 300, 200}), b = fx.addFence({400, 0, 300, 200});
    FenceManager manager(fx.services());
    FenceWindowController* ca = manager.controller(a.id);
    FenceWindowController* cb = manager.controller(b.id);
    // Saving and restoring a snapshot changes the document without changing its set of fences, so
    // both controllers must be reused.
    fx.store->restoreLayoutSnapshot(fx.store->saveLayoutSnapshot("x").id);  // a document change
    fx.store->bringToFront(a.id);
    EXPECT_EQ(manager.controller(a.id), ca);
    EXPECT_EQ(manager.controller(b.id), cb);
    EXPECT_EQ(manager.controllerCount(), 2u);
}

TEST_F(FenceManagerTest, BringToFrontRaisesTheRankEvenWithoutAWindow) {
    // The manager exists before either fence is added, and the raise is checked on the stored
    // zIndex values.
    FenceManager manager(fx.services());
    const Fence a = fx.addFence({0, 0, 300, 200});
    const Fence b = fx.addFence({400, 0, 300, 200});
    manager.bringToFront(a.id);
    EXPECT_GT(fx.store->fence(a.id)->zIndex, fx.store->fence(b.id)->zIndex);
}

TEST_F(FenceManagerTest, ClampMovesOnlyFencesOffEveryScreen) {
    fx.screens.frames = {{0, 0, 1440, 900}, {1440, 0, 1440, 900}};
    const Fence onScreen = fx.addFence({100, 100, 300, 200});
    const Fence lost = fx.addFence({2000, 100, 300, 200});  // on the second display
    FenceManager manager(fx.services());
    // With both screens present at construction, the fence on the second display is left where it
    // is.
    EXPECT_EQ(fx.store->fence(lost.id)->frame.rect(), (Rect{2000, 100, 300, 200}));
    fx.store->saveNow();
    fx.store->waitForSaves();
    const auto savedBefore = fx.store->document();
    fx.screens.frames = {{0, 0, 1440, 900}};  // which is unplugged
    manager.clampAllToScreens();
    // The on-screen fence keeps exactly the frame saved before the screen went, while the lost one
    // is moved to cross the remaining screen.
    EXPECT_EQ(fx.store->fence(onScreen.id)->frame, savedBefore.fences[0].frame);
    EXPECT_TRUE(fx.store->fence(lost.id)->frame.rect().intersects({0, 0, 1440, 900}));
}

// The monitors may have changed while Zandle was not running.
TEST_F(FenceManagerTest, FencesOutOfReachAtStartUpOpenOnTheScreen) {
    const Fence lost = fx.addFence({-3000, 4000, 400, 300});
    const Fence above = fx.addFence({100, 860, 300, 200});  // only its bottom strip shows
    const Fence shown = fx.addFence({100, 100, 300, 200});
    FenceManager manager(fx.services());
    const auto frame = [&](const Fence& f) { return fx.store->fence(f.id)->frame.rect(); };
    EXPECT_EQ(frame(lost), (Rect{40, 540, 400, 300}));
    EXPECT_EQ(frame(above), (Rect{100, 700, 300, 200}));
    EXPECT_EQ(frame(shown), (Rect{100, 100, 300, 200}));
    // Panel geometry counts down from the top of the 900-high screen, while stored frames count
    // up. Stored y 540 with height 300 gives 900 − 540 − 300 = 60, and 700 with height 200 gives
    // 0.
    EXPECT_EQ(manager.controller(lost.id)->panel().geometry(), QRect(40, 60, 400, 300));
    EXPECT_EQ(manager.controller(above.id)->panel().geometry(), QRect(100, 0, 300, 200));
}

TEST_F(FenceManagerTest, WithoutAScreenNothingIsClampedAtStartUp) {
    fx.screens.frames = {};
    const Fence lost = fx.addFence({-3000, 4000, 400, 300});
    FenceManager manager(fx.services());
    // With no screens, start-up clamping is skipped and the far-off frame stays as stored.
    EXPECT_EQ(fx.store->fence(lost.id)->frame.rect(), (Rect{-3000, 4000, 400, 300}));
}

// RandR without an active output: the window manager parks the panels somewhere; the stored
// frames must survive that, and the panels return to them with the screen.
TEST_F(FenceManagerTest, FramesMovedWhileNoScreenExistsAreNotStored) {
    const Fence a = fx.addFence({100, 100, 300, 200});
    FenceManager manager(fx.services());
    FencePanel& panel = manager.controller(a.id)->panel();
    fx.screens.frames = {};
    manager.clampAllToScreens();
    // This setGeometry stands in for the window manager parking the panel while no screen exists.
    // After the events are drained, the stored frame must still be the old one.
    panel.setGeometry(QRect(0, 0, 300, 200));
    test::drainEvents();
    EXPECT_EQ(fx.store->fence(a.id)->frame.rect(), (Rect{100, 100, 300, 200}));

    fx.screens.frames = {{0, 0, 1440, 900}};
    manager.clampAllToScreens();
    // When a screen returns, the panel goes back to its stored frame, flipped to top-down: 900 −
    // 100 − 200 = 600.
    EXPECT_EQ(panel.geometry(), QRect(100, 600, 300, 200));
    EXPECT_EQ(fx.store->fence(a.id)->frame.rect(), (Rect{100, 100, 300, 200}));
}

// Counts the late updates (each a repaint once it arrives) that reach fence windows and their widgets.
struct LateUpdateSpy : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::UpdateLater && widget && dynamic_cast<FencePanel*>(widget->window()))
            ++count;
        return false;
    }
};

// Building many windows takes long enough for the server to expose (and so paint) them before the
// loop turns; late updates still waiting then would paint every window a second time.
TEST_F(FenceManagerTest, WindowsMadeAtStartUpLeaveNoLateUpdateBehind) {
    fx.addFence({0, 0, 300, 200});
    fx.addFence({400, 0, 300, 200});
    LateUpdateSpy spy;
    FenceManager manager(fx.services());
    qApp->installEventFilter(&spy);
    // Delivers only the queued UpdateLater events while the spy watches, so any left behind by
    // building the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    qApp->removeEventFilter(&spy);
    EXPECT_EQ(spy.count, 0);
    test::drainEvents();
}

TEST_F(FenceManagerTest, NewFrameOnAnEmptyDesktop) {
    FenceManager manager(fx.services());
    // On the fixture's empty desktop, this matches the plan's rule for a visible area of 1440 by
    // 875: 60 in from the right and 80 down from the top.
    EXPECT_EQ(manager.nextNewFenceFrame({360, 260}), (Rect{1440 - 60 - 360, 875 - 80 - 260, 360, 260}));
}

}  // namespace
}  // namespace zandle
