#include <gtest/gtest.h>

#include "Zandle/Grid/FenceGridGeometry.h"

namespace zandle {
namespace {

TEST(FenceGridGeometry, ColumnsAreCellWideFourApartInsetTenAndCentred) {
    struct Case {
        double width;
        double iconSize;
        std::int64_t columns;
        double firstX;  // left edge of the first column: the inset plus half the spare width
    };
    const Case cases[] = {
        {330, 64, 3, 10 + (310 - (3 * 86 + 2 * 4)) / 2.0},  // 3 columns of 86, 4 apart, 22 spare on each side
        {400, 64, 4, 10 + (380 - (4 * 86 + 3 * 4)) / 2.0},
        {356 + 20, 64, 4, 10},  // exactly four columns: no spare width
        {355 + 20, 64, 3, 10 + (355 - 266) / 2.0},
        {60, 64, 1, 10},  // narrower than one cell: one column at the inset
        {330, 96, 2, 10 + (310 - (2 * 118 + 4)) / 2.0},
    };
    for (const Case& c : cases) {
        const FenceGridGeometry g{c.iconSize, c.width, 10};
        EXPECT_EQ(g.columns(), c.columns) << c.width << " at " << c.iconSize;
        const Rect first = g.cellRect(0);
        EXPECT_DOUBLE_EQ(first.x, c.firstX) << c.width;
        EXPECT_DOUBLE_EQ(first.y, 10);
        EXPECT_DOUBLE_EQ(first.width, c.iconSize + 22);
        EXPECT_DOUBLE_EQ(first.height, c.iconSize + 38);
        if (c.columns > 1) {
            EXPECT_DOUBLE_EQ(g.cellRect(1).x - first.x, c.iconSize + 22 + 4);
        }
    }
}

TEST(FenceGridGeometry, RowsFillLeftToRightThenTopToBottom) {
    const FenceGridGeometry g{64, 330, 7};  // 3 columns: rows of 3, 3, 1
    EXPECT_EQ(g.rows(), 3u);
    EXPECT_DOUBLE_EQ(g.cellRect(2).x, g.cellRect(0).x + 2 * 90);
    EXPECT_DOUBLE_EQ(g.cellRect(2).y, 10);
    EXPECT_DOUBLE_EQ(g.cellRect(3).x, g.cellRect(0).x);
    EXPECT_DOUBLE_EQ(g.cellRect(3).y, 10 + 102 + 4);
    EXPECT_DOUBLE_EQ(g.cellRect(6).y, 10 + 2 * 106);
    EXPECT_DOUBLE_EQ(g.contentHeight(), 10 + 3 * 102 + 2 * 4 + 10);
    EXPECT_DOUBLE_EQ((FenceGridGeometry{64, 330, 0}.contentHeight()), 0);
}

TEST(FenceGridGeometry, HitTestFindsTheItemUnderAPointAndNothingElsewhere) {
    const FenceGridGeometry g{64, 330, 4};  // first column at x 32; rows at y 10 and 116
    struct Case {
        Point point;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {
        {{75, 50}, 0},               // middle of the first cell
        {{31, 50}, 0},               // in the overhang left of the first column
        {{120.5, 50}, 1},            // between two columns: the second item's overhang
        {{75, 113}, std::nullopt},   // in the gap between rows
        {{75, 120}, 3},              // second row, first column
        {{170, 120}, std::nullopt},  // second row, second column: only 4 items
        {{5, 50}, std::nullopt},     // in the inset
        {{75, 5}, std::nullopt},     // above the first row
        {{320, 50}, std::nullopt},   // right of the last column
    };
    for (const Case& c : cases) EXPECT_EQ(g.indexAt(c.point), c.index) << c.point.x << "," << c.point.y;
    EXPECT_EQ((FenceGridGeometry{64, 330, 0}.indexAt({75, 50})), std::nullopt);
}

TEST(FenceGridGeometry, TheVisibleBandCoversWholeRowsOnly) {
    const FenceGridGeometry g{64, 330, 10000};
    EXPECT_EQ(g.indicesBetween(0, 100), (std::pair<std::size_t, std::size_t>{0, 3}));
    EXPECT_EQ(g.indicesBetween(0, 200), (std::pair<std::size_t, std::size_t>{0, 6}));
    // Scrolled to row 1000: rows 1000 and 1001 show.
    const double top = 10 + 1000 * 106;
    EXPECT_EQ(g.indicesBetween(top, top + 150), (std::pair<std::size_t, std::size_t>{3000, 3006}));
    EXPECT_EQ(g.indicesBetween(g.contentHeight() - 50, g.contentHeight()).second, 10000u);
    EXPECT_EQ(g.indicesBetween(100, 100), (std::pair<std::size_t, std::size_t>{0, 0}));
}

}  // namespace
}  // namespace zandle
