/*
 * Checks the conversion between Qt's top-down screen coordinates and document coordinates.
 * Document y counts upward from the bottom edge of the primary screen, and x is taken relative to
 * that screen's left edge. The file also checks the point and integer-rectangle helpers.
 */
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

#include "Platform/Windows/ScreenSpace.h"

namespace zandle {
namespace {

TEST(ScreenSpace, ConvertsAroundThePrimaryScreensBottomEdge) {
    struct Case {
        const char* name;
        Rect primaryQt;
        Rect qt;
        Rect document;
    };
    // Worked example: the Qt rectangle's bottom is 80 + 300 = 380, and 900 - 380 = 520. With the
    // primary at 1920,180, x becomes 2900 - 1920 = 980 and y becomes 1080 - 560 = 520. A screen
    // above a primary at y 1080 gives 2160 - 200 = 1960.
    const Case cases[] = {
        {"top-left fence on a 1440x900 primary",
         {0, 0, 1440, 900},
         {980, 80, 400, 300},
         {980, 520, 400, 300}},
        {"primary not at the Qt origin", {1920, 180, 1440, 900}, {2900, 260, 400, 300}, {980, 520, 400, 300}},
        {"screen above the primary has y beyond its height",
         {0, 1080, 1920, 1080},
         {100, 0, 300, 200},
         {100, 1960, 300, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(documentFromQt(c.qt, c.primaryQt), c.document) << c.name;
        EXPECT_EQ(qtFromDocument(c.document, c.primaryQt), c.qt) << c.name;
    }
}

TEST(ScreenSpace, PointsAndIntegerRectangles) {
    const Rect primary{0, 0, 1440, 900};
    // The point's y is measured from the bottom: 900 - 400 = 500.
    EXPECT_EQ(documentPointFromQt(QPoint(400, 400), primary), (Point{400, 500}));
    EXPECT_EQ(toQRect({10.4, 20.6, 100.2, 50.0}), QRect(10, 21, 101, 50));  // edges 10.4|110.6 and 20.6|70.6
    EXPECT_EQ(toRect(QRect(1, 2, 3, 4)), (Rect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace zandle
