/*
 * Tests the fence-drawing overlay: how a rectangle drawn on a per-screen overlay maps into
 * document coordinates, whose y counts up from the primary screen's bottom, and how
 * FenceDrawController runs a drawing. begin() opens one DrawView per screen and grabs Escape. A
 * finished drag reports its rectangle through onDraw. Each tested refusal, right click, Escape or
 * cancelIfActive() reports through onCancel instead. Each outcome must leave the controller idle
 * with the keyboard released. Mouse input goes straight to the overlays with sendEvent, and
 * painting is checked pixel by pixel on images rendered without a background.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "Platform/KeyboardGrab/FakeKeyboardGrab.h"
#include "Platform/Windows/WindowSystem.h"
#include "Zandle/Draw/DrawView.h"
#include "Zandle/Draw/FenceDrawController.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/app/support/FakeWindowSystem.h"

namespace zandle {
namespace {

// Document y counts up from the primary's bottom, so x = overlay x + view x and y = 900 - (overlay
// y + view y + height): for the first case 900 - (0 + 250 + 150) = 500, for the screen below 900 -
// (900 + 0 + 200) = -200.
TEST(DrawGeometry, OverlayRectanglesBecomeDocumentRectangles) {
    const Rect primary{0, 0, 1440, 900};
    struct Case {
        const char* name;
        Rect view;
        Point overlay;
        Rect expected;
    };
    const Case cases[] = {
        {"primary screen", {100, 250, 200, 150}, {0, 0}, {100, 500, 200, 150}},
        {"screen to the right", {100, 250, 200, 150}, {1440, 0}, {1540, 500, 200, 150}},
        {"screen below, taller", {0, 0, 300, 200}, {0, 900}, {0, -200, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenRectFromOverlay(c.view, c.overlay, primary), c.expected);
    }
}

TEST(DrawGeometry, HintCapsuleIsCentredWithItsBottom56BelowTheTop) {
    const QRectF capsule = hintCapsuleRect(QSizeF(1440, 900), QSizeF(200, 17));
    // With a 200 by 17 text the capsule is 224 by 31, 24 wider and 14 taller; it is centred at
    // (1440 - 224) / 2 = 608 and its top is 56 - 31 = 25.
    EXPECT_EQ(capsule, QRectF(608, 25, 224, 31));
    EXPECT_DOUBLE_EQ(capsule.bottom(), 56);
}

// Mouse events as the window system delivers them to an overlay, in its own coordinates.
void send(QWidget* view, QEvent::Type type, Qt::MouseButton button, QPointF at) {
    // Moves in these tests are drags: the left button is held.
    Qt::MouseButtons held = button;
    if (type == QEvent::MouseButtonRelease) held = Qt::NoButton;
    if (type == QEvent::MouseMove) held = Qt::LeftButton;
    // The global point is mapped from the view, so local and screen positions agree with the
    // overlay's placement as a real event's would.
    QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}
// Press, a move halfway, a move to the end and a release: the sequence a real drag delivers, with
// the rectangle growing through an intermediate point before it ends at the target.
void drag(QWidget* view, QPointF from, QPointF to) {
    send(view, QEvent::MouseButtonPress, Qt::LeftButton, from);
    send(view, QEvent::MouseMove, Qt::NoButton, (from + to) / 2);
    send(view, QEvent::MouseMove, Qt::NoButton, to);
    send(view, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

// Two screens side by side, the primary on the left; a controller whose outcomes are recorded.
class FenceDrawControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        screens.frames = {{0, 0, 1440, 900}, {1440, 0, 1280, 1024}};
        // Outcomes are only recorded, so each test can count the reports of each kind; onDraw
        // receives rectangles already in document coordinates.
        controller.onDraw = [this](const Rect& r) { drawn.push_back(r); };
        controller.onCancel = [this] { ++cancels; };
    }
    // Every ended drawing must leave all three: not active, no overlays kept, and Escape no longer
    // grabbed.
    void expectIdle() {
        EXPECT_FALSE(controller.isActive());
        EXPECT_TRUE(controller.overlays().empty());
        EXPECT_FALSE(keyboard.held);
    }

    test::FakeScreens screens;
    NoWindowSystem windowSystem;
    FakeKeyboardGrab keyboard;
    FenceDrawController controller{screens, windowSystem, keyboard};
    std::vector<Rect> drawn;
    int cancels = 0;
};

TEST_F(FenceDrawControllerTest, OneOverlayPerScreenAndEscapeGrabbedUntilTheEnd) {
    controller.begin();
    ASSERT_EQ(controller.overlays().size(), 2u);
    EXPECT_EQ(controller.overlays()[0]->geometry(), QRect(0, 0, 1440, 900));
    // Document y = 0 is the primary's bottom: a taller screen beside it reaches 124 above its top.
    EXPECT_EQ(controller.overlays()[1]->geometry(), QRect(1440, -124, 1280, 1024));
    EXPECT_TRUE(controller.overlays()[0]->isVisible());
    EXPECT_TRUE(controller.isActive());
    EXPECT_TRUE(keyboard.held);

    // The grab count shows that the keyboard is not grabbed a second time either.
    controller.begin();  // already drawing: nothing is added
    EXPECT_EQ(controller.overlays().size(), 2u);
    EXPECT_EQ(keyboard.grabs, 1);

    controller.finish();
    expectIdle();
    EXPECT_EQ(cancels, 0);  // finish() reports nothing
    EXPECT_TRUE(drawn.empty());
}

TEST_F(FenceDrawControllerTest, WithoutScreensADrawingStillWaitsForEscape) {
    // With no screen frames no overlay can be made, yet the drawing stays active and holds Escape,
    // so there is still a way out and it reports a cancel.
    screens.frames.clear();
    controller.begin();
    EXPECT_TRUE(controller.isActive());
    EXPECT_TRUE(controller.overlays().empty());
    EXPECT_TRUE(keyboard.held);
    keyboard.pressEscape();
    EXPECT_EQ(cancels, 1);
    expectIdle();
}

TEST_F(FenceDrawControllerTest, ADragReportsItsRectangleInDocumentCoordinates) {
    controller.begin();
    // Dragging up and left from (300, 400) to (100, 250) normalises to the first geometry case: x
    // 100, bottom 900 - 400 = 500, 200 by 150.
    drag(controller.overlays()[0], {300, 400}, {100, 250});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (Rect{100, 500, 200, 150}));
    EXPECT_EQ(cancels, 0);
    expectIdle();

    controller.begin();
    drag(controller.overlays()[1], {10, 24}, {130, 114});  // exactly 120 x 90 on the second screen
    ASSERT_EQ(drawn.size(), 2u);
    // The second overlay's top is -124, so the drag's bottom at 24 + 90 = 114 lies at -10 and the
    // document y is 900 - (-10) = 910; x is 1440 + 10.
    EXPECT_EQ(drawn[1], (Rect{1450, 900 - (-124 + 114), 120, 90}));
}

TEST_F(FenceDrawControllerTest, EveryCancellationEndsTheDrawingAndReleasesEscape) {
    // The lambdas fetch overlays() only when called, after begin() inside the loop has made new
    // ones.
    const std::vector<std::pair<const char*, std::function<void()>>> cancellations{
        {"too low",
         [&] {
             // 200 wide but only 50 high, so the drag is refused and reported as a cancel.
             drag(controller.overlays()[0], {100, 100}, {300, 50});
         }},
        {"too narrow",
         [&] {
             // 119 wide: refused, while the 120 by 90 drag in the earlier test was reported.
             drag(controller.overlays()[0], {100, 100}, {219, 300});
         }},
        {"right click",
         [&] {
             send(controller.overlays()[1], QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
         }},
        {"right click during a drag",
         [&] {
             send(controller.overlays()[0], QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
             send(controller.overlays()[0], QEvent::MouseMove, Qt::NoButton, {400, 400});
             send(controller.overlays()[0], QEvent::MouseButtonPress, Qt::RightButton, {400, 400});
         }},
        {"release without a press",
         [&] {
             // A release with no press before it on this overlay ends the drawing as well.
             send(controller.overlays()[0], QEvent::MouseButtonRelease, Qt::LeftButton, {500, 500});
         }},
        {"Escape", [&] { keyboard.pressEscape(); }},
        {"another action", [&] { controller.cancelIfActive(); }},
    };
    // Each case starts a new drawing, so each must end it fully or the next begin() would be
    // ignored as already drawing.
    for (const auto& [name, cancel] : cancellations) {
        SCOPED_TRACE(name);
        const int before = cancels;
        controller.begin();
        cancel();
        EXPECT_EQ(cancels, before + 1);
        expectIdle();
    }
    EXPECT_TRUE(drawn.empty());
    // With nothing active cancelIfActive() must not report, so the total stays at one per case,
    // seven.
    controller.cancelIfActive();  // nothing in progress: nothing to report
    EXPECT_EQ(cancels, int(cancellations.size()));
}

TEST_F(FenceDrawControllerTest, TheOverlayGoesOnceTheEventThatEndedItIsHandled) {
    controller.begin();
    // QPointer turns null once the widget is deleted, so the test can watch for a deletion that
    // happens later.
    QPointer<DrawView> view = controller.overlays()[0];
    drag(view, {0, 0}, {400, 300});
    // Right after the release the overlay is hidden but still exists while that event is handled;
    // it is destroyed only once the event loop runs again.
    ASSERT_FALSE(view.isNull());
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(test::runEventsUntil([&] { return view.isNull(); }));
}

TEST_F(FenceDrawControllerTest, WithoutACompositorTheOverlaysShowTheScreenBeneath) {
    controller.begin();
    // The default NoWindowSystem gives no overlay a backdrop: the screen shows through the
    // transparent window.
    for (DrawView* view : controller.overlays()) EXPECT_FALSE(view->hasBackdrop());
    controller.finish();

    test::FakeWindowSystem plain;  // a display without a compositing manager
    plain.compositing = false;
    FenceDrawController uncomposited{screens, plain, keyboard};
    // Only the primary frame is kept, so the uncomposited controller opens one overlay, and that
    // overlay is given a backdrop pixmap to paint instead of being see-through.
    screens.frames.resize(1);
    uncomposited.begin();
    ASSERT_EQ(uncomposited.overlays().size(), 1u);
    EXPECT_TRUE(uncomposited.overlays()[0]->hasBackdrop());
}

// The overlay is clear but for the hint at the top and the rectangle being drawn.
TEST(DrawViewPainting, ClearButForTheHintAndTheRectangle) {
    test::ensureApplication();
    // The result callback is ignored: only painting is checked.
    DrawView view(QRect(0, 0, 800, 600), [](const DrawResult&) {});
    const auto rendered = [&] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    QImage image = rendered();
    EXPECT_EQ(qAlpha(image.pixel(400, 300)), 0);
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    // The capsule, centred near the top: black at 55 % beside the text.
    int left = 0;
    while (left < 800 && qAlpha(image.pixel(left, 41)) == 0) ++left;
    // Scanning row 41 inward from both edges finds the capsule's first and last painted pixels; a
    // sum near 800 means equal margins, so it is centred.
    int right = 799;
    while (right > 0 && qAlpha(image.pixel(right, 41)) == 0) --right;
    ASSERT_LT(left, 400);
    EXPECT_NEAR(left + right, 800, 3);
    const QRgb hint = image.pixel(left + 4, 41);
    // Alpha 140 is 0.55 × 255, and a colour sum under 30 means black.
    EXPECT_NEAR(qAlpha(hint), 140, 6);
    EXPECT_LT(qRed(hint) + qGreen(hint) + qBlue(hint), 30);
    EXPECT_EQ(qAlpha(image.pixel(left + 4, 60)), 0);  // its bottom is at 56

    send(&view, QEvent::MouseButtonPress, Qt::LeftButton, {200, 200});
    send(&view, QEvent::MouseMove, Qt::NoButton, {500, 450});
    // Checking the current point first makes sure the move reached the view before rendering, so a
    // failure below is one of painting.
    ASSERT_EQ(view.current(), (Point{500, 450}));
    image = rendered();
    // The rectangle spans x 200 to 500 and y 200 to 450; (350, 325) is its middle and 0.12 × 255 ≈
    // 31.
    EXPECT_NEAR(qAlpha(image.pixel(350, 325)), 31, 3);  // accent at 12 % inside
    EXPECT_GT(qAlpha(image.pixel(350, 200)), 120);      // the 1.5-point border at 90 %
    EXPECT_EQ(qAlpha(image.pixel(350, 460)), 0);
    EXPECT_EQ(qAlpha(image.pixel(201, 201)), 0);  // outside the rounded corner
}

TEST(DrawViewPainting, ABackdropIsPaintedOpaqueBeneathTheHint) {
    test::ensureApplication();
    DrawView view(QRect(0, 0, 400, 300), [](const DrawResult&) {});
    QPixmap backdrop(400, 300);
    // An opaque colour across the whole view makes any pixel not covered by hint or rectangle show
    // it exactly, alpha included.
    backdrop.fill(QColor(200, 40, 40));
    view.setBackdrop(backdrop);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixel(200, 200), qRgb(200, 40, 40));
    // (5, 5), transparent without a backdrop, now has the backdrop's colour too.
    EXPECT_EQ(image.pixel(5, 5), qRgb(200, 40, 40));
}

}  // namespace
}  // namespace zandle
