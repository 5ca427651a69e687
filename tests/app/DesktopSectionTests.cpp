#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "Zandle/Settings/DesktopSection.h"
#include "tests/app/support/SettingsFixture.h"

namespace zandle {
namespace {

class DesktopSectionTest : public test::SettingsFixture {
protected:
    std::unique_ptr<DesktopSection> makeSection(bool doubleClickWorks = true) {
        auto section = std::make_unique<DesktopSection>(fx.store, icons, doubleClickWorks);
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

// Without XInput 2 the switch cannot work: it says so beside itself, and says nothing otherwise.
TEST_F(DesktopSectionTest, TheDoubleClickSwitchSaysWhenTheServerCannotReportClicks) {
    const auto section = makeSection(false);
    const auto* unavailable = section->findChild<QLabel*>(QStringLiteral("doubleClickUnavailable"));
    ASSERT_NE(unavailable, nullptr);
    EXPECT_TRUE(unavailable->isVisible());
    EXPECT_TRUE(unavailable->text().contains(QStringLiteral("XInput 2")))
        << unavailable->text().toStdString();
    EXPECT_EQ(makeSection(true)->findChild<QLabel*>(QStringLiteral("doubleClickUnavailable")), nullptr);
}

// The note says who hides the icons: the file manager running when the window is shown, else the
// ones Zandle can switch. It speaks of no permission, none is needed on X11.
TEST_F(DesktopSectionTest, NoteNamesTheDesktopFileManagerThatHidesTheIcons) {
    auto section = makeSection();
    auto* note = child<QLabel>(*section, QStringLiteral("desktopNote"));
    ASSERT_NE(note, nullptr);
    for (const char* name : {"pcmanfm", "Caja", "Nemo", "xfdesktop"})
        EXPECT_TRUE(note->text().contains(QLatin1String(name))) << note->text().toStdString();
    EXPECT_FALSE(note->text().contains(QStringLiteral("permission"))) << note->text().toStdString();

    icons.fileManager = "Caja";
    section->hide();
    section->show();
    EXPECT_TRUE(note->text().contains(QStringLiteral("through Caja"))) << note->text().toStdString();
    EXPECT_FALSE(note->text().contains(QStringLiteral("Nemo"))) << note->text().toStdString();
}

}  // namespace
}  // namespace zandle
