#include <gtest/gtest.h>

#include "Zandle/Settings/SettingsValues.h"

namespace zandle {
namespace {

TEST(SettingsValuesTest, ValueTextsCutToWholeNumbers) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {SettingsValues::iconSizeText(64), "64 px"},
        {SettingsValues::iconSizeText(44.9), "44 px"},
        {SettingsValues::opacityText(0.555), "55%"},  // cut, not rounded
        {SettingsValues::opacityText(0.999), "99%"},
        {SettingsValues::opacityText(0.29), "29%"},  // 0.29 × 100 is just under 29 in binary
        {SettingsValues::opacityText(1.0), "100%"},
        {SettingsValues::opacityText(0.2), "20%"},
        {SettingsValues::cornerRadiusText(18), "18 px"},
        {SettingsValues::cornerRadiusText(18.9), "18 px"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(SettingsValuesTest, SteppedRangesReachOnlyTheirSteps) {
    const auto& range = SettingsValues::iconSizeRange;
    EXPECT_EQ(range.lastIndex(), 13);
    EXPECT_EQ(range.valueAt(0), 44);
    EXPECT_EQ(range.valueAt(5), 64);
    EXPECT_EQ(range.valueAt(13), 96);
    EXPECT_EQ(range.valueAt(99), 96);
    EXPECT_EQ(range.indexOf(64), 5);
    EXPECT_EQ(range.indexOf(65), 5);  // a stored value off the steps shows at the nearest one
    EXPECT_EQ(range.indexOf(10), 0);
    EXPECT_EQ(range.indexOf(500), 13);
    EXPECT_EQ(SettingsValues::cornerRadiusRange.lastIndex(), 18);
    EXPECT_EQ(SettingsValues::cornerRadiusRange.valueAt(7), 18);
}

}  // namespace
}  // namespace zandle
