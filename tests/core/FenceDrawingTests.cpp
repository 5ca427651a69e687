/*
 * Tests that a fence drawn by dragging is kept only when the rectangle between press and release
 * is at least 120 by 90. The rectangle comes out the same whichever corner the drag starts from,
 * and a release with no press cancels.
 */
#include <gtest/gtest.h>

#include "ZandleCore/Layout/FenceDrawing.h"

using namespace zandle;

namespace {

// One row of the table: a label that SCOPED_TRACE shows on failure, the press point (empty when no
// press came first), the release point and the expected result.
struct ReleaseCase {
    const char* name;
    std::optional<Point> start;
    Point end;
    DrawResult expected;
};

}  // namespace

// Drags in every direction, the bound exactly and just below it in each dimension, and a release
// that no press came before.
TEST(FenceDrawing, ReleaseKeepsRectanglesOfAtLeast120By90) {
    const ReleaseCase cases[] = {
        {"too low cancels", Point{100, 100}, {300, 50}, DrawResult::cancelled()},
        {"up-left drag is normalised", Point{300, 400}, {100, 250}, DrawResult::drawn({100, 250, 200, 150})},
        {"exactly 120 x 90", Point{10, 20}, {130, 110}, DrawResult::drawn({10, 20, 120, 90})},
        {"119.5 wide", Point{10, 20}, {129.5, 110}, DrawResult::cancelled()},
        {"89.5 high", Point{10, 20}, {130, 109.5}, DrawResult::cancelled()},
        {"down-right drag", Point{0, 0}, {400, 300}, DrawResult::drawn({0, 0, 400, 300})},
        {"up-right drag", Point{50, 400}, {250, 200}, DrawResult::drawn({50, 200, 200, 200})},
        {"a click", Point{50, 50}, {50, 50}, DrawResult::cancelled()},
        {"release without press", std::nullopt, {500, 500}, DrawResult::cancelled()},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawResultOnRelease(c.start, c.end), c.expected);
    }
}

// Each corner pair gives origin (min x, min y) = (100, 50) and size 200 by 50; at 50 high it is
// under 90, so too small for a fence.
TEST(FenceDrawing, RectBetweenIsTheSameFromEitherCorner) {
    const Rect expected{100, 50, 200, 50};
    EXPECT_EQ(rectBetween({100, 100}, {300, 50}), expected);
    EXPECT_EQ(rectBetween({300, 50}, {100, 100}), expected);
    EXPECT_EQ(rectBetween({300, 100}, {100, 50}), expected);
    EXPECT_EQ(rectBetween({100, 50}, {300, 100}), expected);
    EXPECT_FALSE(isLargeEnoughForFence(expected));
}
