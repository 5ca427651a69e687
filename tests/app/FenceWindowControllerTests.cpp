/*
 * Tests how a fence's window controller keeps its panel and the store in step. The panel shows the
 * stored frame, or only a 30-point top strip while the fence is rolled up. User moves and resizes
 * flow back into the store, and frames the store sets are shown without being written back. Each
 * test adds a fence to the fixture's store and builds the controller from the stored copy and the
 * fixture's services. Store updates reach the panel at once, while panel geometry changes are
 * checked only after pending events are drained.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QWindow>
#include <algorithm>
#include <set>
#include <tuple>

#include "Platform/Windows/ScreenSpace.h"
#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

class FenceWindowControllerTest : public ::testing::Test {
protected:
    test::StoreFixture fx;

    // The panel's frame in document coordinates (the fake primary screen is 1440 x 900 at 0,0).
    Rect panelFrame(FenceWindowController& c) {
        // Qt geometry runs top-down, so it is turned back into document coordinates against the
        // fake primary screen; every frame the tests compare is in that space.
        return documentFromQt(toRect(c.panel().geometry()), fx.screens.primaryQtGeometry());
    }
    // Dereferences the store's lookup, so the fence must still exist; it returns a fresh copy at
    // each call, never a live reference.
    Fence stored(const Uuid& id) { return *fx.store->fence(id); }
};

TEST_F(FenceWindowControllerTest, ShowsARolledUpFenceAsItsTopStrip) {
    Fence f = fx.addFence({100, 100, 300, 200});
    fx.store->updateFence(f.id, [](Fence& x) { x.collapsed = true; });
    FenceWindowController controller(stored(f.id), fx.services());
    // Document y grows upward: the frame's top edge is at 100 + 200 = 300, and the strip keeps
    // that edge, so y = 300 - 30 = 270, with x and width unchanged.
    EXPECT_EQ(panelFrame(controller), (Rect{100, 270, 300, 30}));
    EXPECT_TRUE(controller.panel().isVisible());

    controller.toggleCollapsed();
    EXPECT_EQ(panelFrame(controller), (Rect{100, 100, 300, 200}));
    EXPECT_FALSE(stored(f.id).collapsed);
}

TEST_F(FenceWindowControllerTest, UserMovesAreWrittenBackAndStoreFramesAreNotEchoed) {
    Fence f = fx.addFence({100, 100, 300, 200});
    fx.store->updateFence(f.id, [](Fence& x) { x.collapsed = true; });
    FenceWindowController controller(stored(f.id), fx.services());

    // The user drags the rolled-up panel: (150, 300, 300, 30) in document coordinates.
    controller.panel().setGeometry(
        toQRect(qtFromDocument({150, 300, 300, 30}, fx.screens.primaryQtGeometry())));
    test::drainEvents();
    // The dragged strip's top edge is at 300 + 30 = 330; the full frame keeps that edge and the
    // stored height 200, so y = 330 - 200 = 130.
    EXPECT_EQ(stored(f.id).frame.rect(), (Rect{150, 130, 300, 200}));
    // A move changes no height, so no expanded height is recorded.
    EXPECT_EQ(stored(f.id).expandedHeight, 0);

    // A frame set by the store reaches the panel and is not written back in another form.
    fx.store->updateFence(f.id, [](Fence& x) {
        x.collapsed = false;
        x.frame = StoredRect(10.25, 20.25, 333, 222);
    });
    test::drainEvents();
    // The panel holds whole points, so an echoed frame would have rounded 10.25 and 20.25; the
    // fractions surviving show that nothing was written back.
    EXPECT_EQ(stored(f.id).frame.rect(), (Rect{10.25, 20.25, 333, 222}));
    EXPECT_EQ(stored(f.id).expandedHeight, 0);
}

TEST_F(FenceWindowControllerTest, ResizingRemembersTheExpandedHeight) {
    Fence f = fx.addFence({100, 100, 300, 200});
    FenceWindowController controller(stored(f.id), fx.services());
    controller.panel().setGeometry(
        toQRect(qtFromDocument({100, 50, 300, 250}, fx.screens.primaryQtGeometry())));
    test::drainEvents();
    // The top edge stays at 300 while the bottom drops to 50, a resize to height 250, which is
    // recorded as the expanded height.
    EXPECT_EQ(stored(f.id).frame.rect(), (Rect{100, 50, 300, 250}));
    EXPECT_EQ(stored(f.id).expandedHeight, 250);
}

TEST_F(FenceWindowControllerTest, SubPointDifferencesDoNotMoveThePanel) {
    Fence f = fx.addFence({100, 100, 300, 200});
    FenceWindowController controller(stored(f.id), fx.services());
    const QRect before = controller.panel().geometry();
    fx.store->updateFence(f.id, [](Fence& x) { x.frame.x = 100.3; });
    // A 0.3-point change rounds to the same pixel, so the panel keeps its geometry; store updates
    // apply without draining events.
    EXPECT_EQ(controller.panel().geometry(), before);
    fx.store->updateFence(f.id, [](Fence& x) { x.frame.x = 101; });
    EXPECT_EQ(controller.panel().geometry().x(), before.x() + 1);
}

TEST_F(FenceWindowControllerTest, GlassFollowsTintStyleRadiusAndOpacity) {
    Fence f = fx.addFence({100, 100, 300, 200});
    FenceWindowController controller(stored(f.id), fx.services());
    EXPECT_EQ(controller.glass().appearance(), (GlassAppearance{std::nullopt, 18.0, false}));

    fx.store->updateFence(f.id, [](Fence& x) { x.tint = FenceTint::rose; });
    fx.store->updateAppearance(f.id, 0.6, 30.0, true);
    // The rose tint maps to this colour; radius and flag come from the appearance update, and 0.6
    // becomes the panel's window opacity.
    EXPECT_EQ(controller.glass().appearance(), (GlassAppearance{Rgba{1.0, 0.45, 0.6, 0.55}, 30.0, true}));
    EXPECT_DOUBLE_EQ(controller.panel().windowOpacity(), 0.6);
}

// Every tint but the neutral one colours the glass in the hue its name promises, translucent enough
// for the glass to show through; graphite is a dark grey.
TEST_F(FenceWindowControllerTest, EachTintLooksLikeItsName) {
    struct Hue {
        int from, to;  // degrees on the colour wheel
    };
    const std::pair<FenceTint, Hue> hues[] = {
        {FenceTint::blue, {195, 240}}, {FenceTint::purple, {250, 290}}, {FenceTint::mint, {140, 175}},
        {FenceTint::amber, {25, 50}},  {FenceTint::rose, {320, 355}},
    };
    EXPECT_EQ(FenceWindowController::tintColor(FenceTint::neutral), std::nullopt);
    // Only the RGB part is compared, so two tints differing only in alpha still count as sharing a
    // colour.
    std::set<std::tuple<double, double, double>> colours;
    for (const FenceTint tint : allCases<FenceTint>()) {
        if (tint == FenceTint::neutral) continue;
        SCOPED_TRACE(rawValue(tint));
        const std::optional<Rgba> rgba = FenceWindowController::tintColor(tint);
        ASSERT_TRUE(rgba);
        EXPECT_GT(rgba->alpha, 0.3);
        EXPECT_LT(rgba->alpha, 0.8);
        EXPECT_TRUE(colours.insert({rgba->red, rgba->green, rgba->blue}).second)
            << "two tints share a colour";
        // Rose, for example, is (1.0, 0.45, 0.6): saturation (1 - 0.45) / 1 = 0.55 and hue 360 -
        // 60 × 0.15 / 0.55 ≈ 344, inside 320 to 355.
        const QColor colour = QColor::fromRgbF(float(rgba->red), float(rgba->green), float(rgba->blue));
        if (tint == FenceTint::graphite) {
            EXPECT_LT(colour.valueF(), 0.45);
            EXPECT_LT(colour.hsvSaturationF(), 0.35);
            continue;
        }
        EXPECT_GT(colour.hsvSaturationF(), 0.3) << "a colour, not a grey";
        const auto hue =
            std::find_if(std::begin(hues), std::end(hues), [&](const auto& h) { return h.first == tint; });
        // A tint added without a hue range in the table fails here rather than passing unchecked.
        ASSERT_NE(hue, std::end(hues)) << "a tint this test does not know";
        EXPECT_GE(colour.hsvHue(), hue->second.from);
        EXPECT_LE(colour.hsvHue(), hue->second.to);
    }
}

TEST_F(FenceWindowControllerTest, PanelTakesFocusOnlyWhileAllowed) {
    Fence f = fx.addFence({100, 100, 300, 200});
    FenceWindowController controller(stored(f.id), fx.services());
    FencePanel& panel = controller.panel();
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnBottomHint);
    panel.setAcceptsKeyboard(true);
    // The flag is checked on the native window handle, not only on the widget's own flags.
    EXPECT_FALSE(panel.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    panel.setAcceptsKeyboard(false);
    EXPECT_TRUE(panel.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
}

TEST(GlassLayer, OpaqueEquivalentIsNeverBlackAndFollowsTheTint) {
    const Rgba plain = flattenOver(glassLayers({std::nullopt, 18, false}), opaqueBackdrop);
    const Rgba blue = flattenOver(glassLayers({Rgba{0.25, 0.62, 1.0, 0.55}, 18, false}), opaqueBackdrop);
    EXPECT_EQ(plain.alpha, 1.0);
    EXPECT_GT(plain.red + plain.green + plain.blue, 0.5);
    EXPECT_GT(blue.blue, blue.red);
    EXPECT_GT(blue.blue, plain.blue);
    // Frosted glass is milkier (lighter) than clear glass.
    const Rgba clear = flattenOver(glassLayers({std::nullopt, 18, true}), opaqueBackdrop);
    EXPECT_GT(plain.red, clear.red);
}

}  // namespace
}  // namespace zandle
