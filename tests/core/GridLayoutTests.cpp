#include <gtest/gtest.h>

#include <cmath>

#include "ZandleCore/Layout/GridLayout.h"

namespace zandle {
namespace {

namespace GL = GridLayout;

TEST(GridLayout, CellSizeAndColumnCount) {
    EXPECT_EQ(GL::cellSize(64), (Size{86, 102}));
    const struct {
        double width, icon, spacing, padding;
        std::int64_t want;
    } cases[] = {
        {60, 64, 0, 0, 1},                                                  // narrower than one cell
        {300, 64, 10, 8, 3},                                                // (284 + 10) / (86 + 10) = 3.06
        {86, 64, 0, 0, 1},                                                  // exactly one cell
        {172, 64, 0, 0, 2},                                                 // exactly two cells
        {171.9, 64, 0, 0, 1}, {NAN, 64, 10, 8, 1}, {1000, 64, 10, 500, 1},  // padding eats everything
    };
    for (const auto& c : cases)
        EXPECT_EQ(GL::columnCount(c.width, c.icon, c.spacing, c.padding), c.want)
            << c.width << " " << c.padding;
}

TEST(GridLayout, ClampToScreens) {
    const std::vector<Rect> screens{{0, 0, 1440, 900}, {1440, 100, 1024, 768}};  // U = (0, 0, 2464, 900)
    const struct {
        const char* what;
        Rect in;
        Rect want;
    } cases[] = {
        {"inside", {100, 100, 300, 200}, {100, 100, 300, 200}},
        {"in the gap of the union, not moved", {1500, 0, 200, 90}, {1500, 0, 200, 90}},
        {"entirely left of the union", {-900, 300, 300, 200}, {40, 900 - 200 - 60, 300, 200}},
        {"far above the union", {500, 5000, 300, 200}, {40, 640, 300, 200}},
        {"10 points showing at the left", {-290, 300, 300, 200}, {48 - 300, 300, 300, 200}},
        {"10 points showing at the right", {2454, 300, 300, 200}, {2464 - 48, 300, 300, 200}},
        {"hangs below by all but a few points", {100, -195, 300, 200}, {100, 48 - 200, 300, 200}},
        {"hangs above by all but a few points", {100, 895, 300, 200}, {100, 900 - 48, 300, 200}},
        {"exactly the margin showing", {-252, 300, 300, 200}, {-252, 300, 300, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(GL::clampToScreens(c.in, screens, 48), c.want) << c.what;
    EXPECT_EQ(GL::clampToScreens({-5000, 7, 1, 2}, {}, 48), (Rect{-5000, 7, 1, 2}));
}

TEST(GridLayout, RectanglesThatOnlyTouchDoNotIntersect) {
    const Rect a{0, 0, 100, 100};
    EXPECT_FALSE(a.intersects({100, 0, 50, 50}));
    EXPECT_FALSE(a.intersects({100, 100, 50, 50}));
    EXPECT_FALSE(a.intersects({10, 10, 0, 50}));
    EXPECT_TRUE(a.intersects({99.5, 99.5, 50, 50}));
    // A fence touching the union's edge from outside is brought back like any other outsider.
    EXPECT_EQ(GL::clampToScreens({-300, 100, 300, 200}, {a}, 48), (Rect{40, 100 - 200 - 60, 300, 200}));
}

TEST(GridLayout, NextFrameCascadesFromTheUpperRight) {
    const Rect screen{0, 0, 1440, 900};
    const Size size{300, 200};
    const Rect first{1440 - 300 - 60, 900 - 200 - 80, 300, 200};
    EXPECT_EQ(GL::nextFrame({}, screen, size), first);

    // Only the first candidate taken (a small fence in its upper-right corner): the second one,
    // 32 points left and down, is free.
    const Rect second{first.x - 32, first.y - 32, 300, 200};
    EXPECT_EQ(GL::nextFrame({{1370, 810, 10, 10}}, screen, size), second);

    // A fence touching the first candidate's edge does not take it.
    EXPECT_EQ(GL::nextFrame({{first.maxX(), first.y, 100, 100}}, screen, size), first);
}

TEST(GridLayout, NextFrameWrapsWithGrowingInsetsAndGivesUpAfter25Candidates) {
    // A screen just big enough for two steps down: the third candidate runs off the bottom.
    const Rect screen{0, 0, 1000, 380};
    const Size size{200, 200};
    const double x0 = 1000 - 200 - 60, y0 = 380 - 200 - 80;  // (740, 100)
    // Candidates: (740,100) → (708,68) → (676,36) → y 4 < 20: reset at attempt 2 with inset 72.
    // Small markers in the right strip of the first three candidates leave the reset one free.
    const std::vector<Rect> taken{{900, 150, 10, 10}, {880, 100, 10, 10}, {870, 36, 6, 4}};
    EXPECT_EQ(GL::nextFrame(taken, screen, size), (Rect{x0 - 72, y0 - 72, 200, 200}));

    // Every candidate taken: the 25th comes back although it overlaps.
    const Rect everything{-10000, -10000, 30000, 30000};
    const Rect result = GL::nextFrame({everything}, {0, 0, 1440, 900}, {300, 200});
    EXPECT_TRUE(result.intersects(everything));
    EXPECT_EQ(result.size(), (Size{300, 200}));
    // Candidate 25 on a 1440 × 900 screen: 18 steps from the corner end in a reset at attempt
    // 18 (inset 72); five more steps follow.
    EXPECT_EQ(result, (Rect{1080 - 72 - 5 * 32, 620 - 72 - 5 * 32, 300, 200}));
}

}  // namespace
}  // namespace zandle
