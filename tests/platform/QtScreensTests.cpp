#include <gtest/gtest.h>

#include "Platform/Windows/QtScreens.h"
#include "tests/platform/support/QtTestSupport.h"

namespace zandle {
namespace {

// RandR without an active output gives Qt a 0 x 0 primary screen: that is no screen, and the
// conversion falls back to the 1440 x 900 stand-in instead of mirroring around y = 0.
TEST(QtScreens, AScreenWithoutAreaIsNoScreen) {
    struct Case {
        std::optional<Rect> primary;
        bool usable;
        Rect reference;
    };
    const Case cases[] = {
        {Rect{0, 0, 1920, 1080}, true, {0, 0, 1920, 1080}},
        {Rect{100, 50, 1280, 800}, true, {100, 50, 1280, 800}},
        {Rect{0, 0, 0, 0}, false, {0, 0, 1440, 900}},
        {Rect{0, 0, 1920, 0}, false, {0, 0, 1440, 900}},
        {Rect{0, 0, 0, 1080}, false, {0, 0, 1440, 900}},
        {std::nullopt, false, {0, 0, 1440, 900}},
    };
    for (const Case& c : cases) {
        if (c.primary) {
            EXPECT_EQ(isUsableScreen(*c.primary), c.usable);
        }
        EXPECT_EQ(conversionReference(c.primary), c.reference);
    }
}

TEST(QtScreens, TheOffscreenScreenIsReal) {
    test::ensureApplication();
    QtScreens screens;
    ASSERT_FALSE(screens.fullFrames().empty());
    EXPECT_TRUE(screens.mainVisibleFrame().has_value());
    EXPECT_TRUE(isUsableScreen(screens.primaryQtGeometry()));
}

}  // namespace
}  // namespace zandle
