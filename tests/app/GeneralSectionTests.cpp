/*
 * Tests the general settings section against the fixture's store and fake login service. The
 * icon-size slider stores only 4-pixel steps, and the mouse wheel moves it only while it has
 * keyboard focus. The launch-at-login box shows the system's state and stores what the system
 * actually did.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QWheelEvent>

#include "Zandle/Settings/GeneralSection.h"
#include "tests/app/support/SettingsFixture.h"

namespace zandle {
namespace {

class GeneralSectionTest : public test::SettingsFixture {
protected:
    // Returns a shown section; each test owns it, and it goes at the end of the test.
    std::unique_ptr<GeneralSection> makeSection() {
        auto section = std::make_unique<GeneralSection>(fx.store, login);
        section->show();
        return section;
    }
};

TEST_F(GeneralSectionTest, IconSizeSliderGivesOnlyTheStepsAndEveryIntermediateValue) {
    auto section = makeSection();
    auto* slider = child<QSlider>(*section, QStringLiteral("globalIconSize"));
    auto* text = child<QLabel>(*section, QStringLiteral("globalIconSizeText"));
    ASSERT_TRUE(slider && text);
    EXPECT_EQ(text->text(), QStringLiteral("64 px"));
    // Tracking makes the slider report every position while dragged, so each intermediate size
    // reaches the store.
    EXPECT_TRUE(slider->hasTracking());

    std::vector<double> stored;
    for (int i = slider->minimum(); i <= slider->maximum(); ++i) {
        slider->setValue(i);
        stored.push_back(fx.store->document().settings.globalIconSize);
    }
    std::vector<double> expected;
    for (double v = 44; v <= 96; v += 4) expected.push_back(v);
    // The 14 positions from minimum to maximum must store exactly 44, 48, …, 96, one value per
    // position.
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(text->text(), QStringLiteral("96 px"));

    // Paging and single steps, as keys and wheel move it, land on steps too.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    // From 96 a page step down lands on 92, one step, not a value between steps.
    EXPECT_EQ(fx.store->document().settings.globalIconSize, 92);
}

// Scrolling the window with the wheel passes over sliders without moving them; a slider the
// keyboard is on takes the wheel.
TEST_F(GeneralSectionTest, WheelMovesOnlyTheSliderWithTheKeyboard) {
    auto section = makeSection();
    auto* slider = child<QSlider>(*section, QStringLiteral("globalIconSize"));
    ASSERT_NE(slider, nullptr);
    // Sends one wheel notch down (-120) at the slider's centre and reports whether the slider took
    // it.
    const auto wheelDown = [slider] {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheelDown());
    EXPECT_EQ(fx.store->document().settings.globalIconSize, 64);

    // Qt reports focus only for widgets in the active window, so the section is made active first.
    QApplication::setActiveWindow(section.get());
    slider->setFocus();
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_TRUE(wheelDown());
    // One notch down lowers 64 to 60, a single step.
    EXPECT_EQ(fx.store->document().settings.globalIconSize, 60);
}

TEST_F(GeneralSectionTest, LoginSwitchRevertsWhenRegistrationFailsAndStoresFalse) {
    fx.store->updateSettings([](AppSettings& s) { s.launchAtLogin = true; });  // a stale stored choice
    login.failChanges = true;
    auto section = makeSection();
    auto* box = child<QCheckBox>(*section, QStringLiteral("launchAtLogin"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());  // the system's status, not the stored setting

    // Registration fails, so the box springs back to unchecked and false overwrites the stale
    // stored true.
    box->click();
    EXPECT_EQ(login.registerCalls, 1);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(fx.store->document().settings.launchAtLogin);
}

TEST_F(GeneralSectionTest, LoginSwitchKeepsTheChoiceWhenTheChangeIsMade) {
    auto section = makeSection();
    auto* box = child<QCheckBox>(*section, QStringLiteral("launchAtLogin"));
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(login.enabled);
    EXPECT_TRUE(fx.store->document().settings.launchAtLogin);

    login.failChanges = true;  // now unregistering fails: the switch shows it is still on
    box->click();
    EXPECT_EQ(login.unregisterCalls, 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(fx.store->document().settings.launchAtLogin);
}

}  // namespace
}  // namespace zandle
