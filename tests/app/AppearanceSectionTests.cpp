/*
 * Tests that the appearance settings section mirrors the fence store in both directions. A section
 * built over the fixture's store starts with a "No fences yet" placeholder. Adding a fence gives
 * it a block of controls whose labels and sliders show that fence's opacity and corner radius.
 * Moving a slider or clicking the checkbox writes the value into the store at once, and a store
 * change made elsewhere moves the matching slider and label.
 */
#include <gtest/gtest.h>

#include <set>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "Zandle/Settings/AppearanceSection.h"
#include "tests/app/support/SettingsFixture.h"

namespace zandle {
namespace {

class AppearanceSectionTest : public test::SettingsFixture {
protected:
    // The section is built over the fixture's store and shown before any assertion; the caller
    // owns it.
    std::unique_ptr<AppearanceSection> makeSection() {
        auto section = std::make_unique<AppearanceSection>(fx.store);
        section->show();
        return section;
    }
};

TEST_F(AppearanceSectionTest, AppearanceSectionFollowsTheFences) {
    auto section = makeSection();
    auto* none = section->findChild<QLabel*>(QStringLiteral("noFences"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisibleTo(section.get()));
    EXPECT_EQ(none->text(), QStringLiteral("No fences yet"));

    const Fence a = fx.addFence({0, 0, 300, 200}, "A");
    // The block must appear from the store change alone, with no call on the section; 0.555 reads
    // as 55%, which pins how the label turns a fraction into a whole percent.
    fx.store->updateAppearance(a.id, 0.555, 18.0, std::nullopt);
    QWidget* block = fenceBlock(*section, a);
    ASSERT_NE(block, nullptr);
    // Once a fence exists, the placeholder may either be removed or only hidden; both pass.
    EXPECT_FALSE(section->findChild<QLabel*>(QStringLiteral("noFences")) &&
                 section->findChild<QLabel*>(QStringLiteral("noFences"))->isVisibleTo(section.get()));
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("opacityText"))->text(), QStringLiteral("55%"));
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("cornerRadiusText"))->text(), QStringLiteral("18 px"));

    // The sliders write the fence; the corner radius moves in steps of 2 from 4 to 40.
    auto* opacity = child<QSlider>(*block, QStringLiteral("opacity"));
    // The opacity slider works in thousandths: 300 becomes 0.3 in the store and 30% in the label.
    opacity->setValue(300);
    EXPECT_DOUBLE_EQ(fx.store->fence(a.id)->opacity, 0.3);
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("opacityText"))->text(), QStringLiteral("30%"));
    auto* radius = child<QSlider>(*block, QStringLiteral("cornerRadius"));
    std::set<double> radii;
    // Every slider position is visited, and the set keeps only the distinct radii the store
    // receives.
    for (int i = radius->minimum(); i <= radius->maximum(); ++i) {
        radius->setValue(i);
        radii.insert(fx.store->fence(a.id)->cornerRadius);
    }
    // From 4 to 40 in steps of 2 gives (40 - 4) / 2 + 1 = 19 values, whatever the slider's own
    // range is.
    EXPECT_EQ(radii.size(), 19u);
    EXPECT_EQ(*radii.begin(), 4);
    EXPECT_EQ(*radii.rbegin(), 40);
    child<QCheckBox>(*block, QStringLiteral("clearGlass"))->click();
    EXPECT_TRUE(fx.store->fence(a.id)->clearGlass);

    // A change made elsewhere (the fence's own menu) moves the slider here.
    fx.store->updateAppearance(a.id, 0.8, std::nullopt, std::nullopt);
    // The reverse path: 0.8 in the store becomes slider value 800 and the label 80%.
    EXPECT_EQ(opacity->value(), 800);
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("opacityText"))->text(), QStringLiteral("80%"));
}

}  // namespace
}  // namespace zandle
