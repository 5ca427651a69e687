#include <gtest/gtest.h>

#include <QCheckBox>

#include "Zandle/Settings/DesktopSection.h"
#include "tests/app/support/SettingsFixture.h"

namespace zandle {
namespace {

class DesktopSectionTest : public test::SettingsFixture {
protected:
    std::unique_ptr<DesktopSection> makeSection() {
        auto section = std::make_unique<DesktopSection>(fx.store, icons);
        section->show();
        return section;
    }
};

TEST_F(DesktopSectionTest, DesktopSwitchesShowTheRealStateAndReachTheStore) {
    icons.hidden = true;
    auto section = makeSection();
    auto* hide = child<QCheckBox>(*section, QStringLiteral("desktopIconsHidden"));
    auto* doubleClick = child<QCheckBox>(*section, QStringLiteral("doubleClickToggle"));
    ASSERT_TRUE(hide && doubleClick);
    EXPECT_TRUE(hide->isChecked());
    EXPECT_TRUE(icons.calls.empty());  // showing the real state switches nothing

    hide->click();
    EXPECT_EQ(icons.calls, std::vector<bool>{false});
    EXPECT_FALSE(fx.store->document().settings.hideRealDesktopIcons);

    EXPECT_TRUE(doubleClick->isChecked());
    doubleClick->click();
    EXPECT_FALSE(fx.store->document().settings.doubleClickToggle);
}

}  // namespace
}  // namespace zandle
