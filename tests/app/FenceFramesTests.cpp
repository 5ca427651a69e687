/*
 * Checks the FenceFrames helpers on plain Fence values. They cover the frame shown for a rolled-up
 * fence, how a panel frame is stored back, rolling up and out, the per-component tolerance test,
 * and resizing by the grip. In these frames the top edge is at maxY, y + height.
 */
#include <gtest/gtest.h>

#include "Zandle/Fence/FenceFrames.h"
#include "ZandleCore/Model/Fence.h"

namespace zandle {
namespace {

// Builds a fence whose stored frame, rolled-up flag and remembered height are set directly, with
// no store involved.
Fence fenceWithFrame(Rect frame, bool collapsed, double expandedHeight = 0) {
    Fence f;
    f.frame = StoredRect(frame);
    f.collapsed = collapsed;
    f.expandedHeight = expandedHeight;
    return f;
}

// Rolled up, the 200-high frame shows as a 30-high strip. Its y becomes 300 - 30 = 270, so maxY
// stays 300.
TEST(FenceFrames, DisplayFrameKeepsTheTopEdgeWhileRolledUp) {
    EXPECT_EQ(FenceFrames::displayFrame(fenceWithFrame({100, 100, 300, 200}, true)),
              (Rect{100, 270, 300, 30}));
    EXPECT_EQ(FenceFrames::displayFrame(fenceWithFrame({100, 100, 300, 200}, false)),
              (Rect{100, 100, 300, 200}));
}

// The strip's top is 300 + 30 = 330. The stored 200-high frame therefore moves to y 330 - 200 =
// 130.
TEST(FenceFrames, MovingARolledUpPanelKeepsTheFullHeightAndTheExpandedHeight) {
    Fence f = fenceWithFrame({100, 100, 300, 200}, true, 180);
    FenceFrames::takePanelFrame(f, {150, 300, 300, 30});
    EXPECT_EQ(f.frame.rect(), (Rect{150, 130, 300, 200}));
    EXPECT_EQ(f.expandedHeight, 180);
    EXPECT_TRUE(f.collapsed);
}

TEST(FenceFrames, ResizingAnExpandedFenceRemembersItsHeight) {
    Fence f = fenceWithFrame({100, 100, 300, 200}, false, 200);
    FenceFrames::takePanelFrame(f, {100, 50, 320, 250});
    EXPECT_EQ(f.frame.rect(), (Rect{100, 50, 320, 250}));
    EXPECT_EQ(f.expandedHeight, 250);
}

// Each case toggles once. Rolling up records the current height (200), and rolling out with a
// remembered height of 0 leaves the frame alone.
TEST(FenceFrames, RollingUpAndOut) {
    struct Case {
        const char* name;
        Fence before;
        Rect frameAfter;
        bool collapsedAfter;
        double expandedAfter;
    };
    const Case cases[] = {
        {"roll up remembers the height, frame unchanged",
         fenceWithFrame({10, 20, 300, 200}, false, 0),
         {10, 20, 300, 200},
         true,
         200},
        {"roll out restores the remembered height, origin unchanged",
         fenceWithFrame({10, 20, 300, 200}, true, 260),
         {10, 20, 300, 260},
         false,
         260},
        {"roll out without a remembered height keeps the stored one",
         fenceWithFrame({10, 20, 300, 200}, true, 0),
         {10, 20, 300, 200},
         false,
         0},
    };
    for (const Case& c : cases) {
        Fence f = c.before;
        FenceFrames::toggleCollapsed(f);
        EXPECT_EQ(f.frame.rect(), c.frameAfter) << c.name;
        EXPECT_EQ(f.collapsed, c.collapsedAfter) << c.name;
        EXPECT_EQ(f.expandedHeight, c.expandedAfter) << c.name;
    }
}

// A difference equal to the tolerance fails, as 100.5 against 100 does with 0.5.
TEST(FenceFrames, ApproximateEqualityIsStrictPerComponent) {
    const Rect base{100, 100, 300, 200};
    EXPECT_TRUE(FenceFrames::isApproximatelyEqual(base, {100.3, 100, 300, 200}, 0.5));
    EXPECT_TRUE(FenceFrames::isApproximatelyEqual(base, {100.49, 99.51, 300.2, 199.7}, 0.5));
    EXPECT_FALSE(FenceFrames::isApproximatelyEqual(base, {100.5, 100, 300, 200}, 0.5));
    EXPECT_FALSE(FenceFrames::isApproximatelyEqual(base, {100, 100, 300, 200.6}, 0.5));
}

// The mouse moves by (+50, -70), which gives width 350 and height 270. y drops to 430 so that maxY
// stays 700. Far drags clamp at the minimum: height 120 gives y 700 - 120 = 580.
TEST(FenceFrames, GripKeepsLeftAndTopEdges) {
    struct Case {
        const char* name;
        Point mouse;
        Size minimum;
        Rect expected;
    };
    const Rect start{100, 500, 300, 200};
    const Point startMouse{400, 500};
    const Case cases[] = {
        {"right and down grows", {450, 430}, {160, 120}, {100, 430, 350, 270}},
        {"far up-left stops at the default minimum", {-2000, 3000}, {160, 120}, {100, 580, 160, 120}},
        {"far up-left stops at the fence minimum", {-2000, 3000}, {200, 140}, {100, 560, 200, 140}},
    };
    for (const Case& c : cases) {
        const auto frame = FenceFrames::gripFrame(start, startMouse, c.mouse, c.minimum);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(*frame, c.expected) << c.name;
        EXPECT_EQ(frame->maxY(), start.maxY()) << c.name;
    }
}

// An empty start frame means no press, so no frame comes back.
TEST(FenceFrames, GripWithoutAPressChangesNothing) {
    EXPECT_FALSE(FenceFrames::gripFrame(Rect{}, {400, 500}, {450, 430}, {160, 120}));
}

}  // namespace
}  // namespace zandle
