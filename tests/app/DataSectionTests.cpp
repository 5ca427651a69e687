/*
 * Builds a DataSection over the settings fixture's store and file actions. It checks that the path
 * label holds the store's file path, elides it in the middle once narrowed, and that the reveal
 * button hands that same path to the fixture's file actions.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "Zandle/Settings/DataSection.h"
#include "Zandle/Widgets/ElidedLabel.h"
#include "tests/app/support/SettingsFixture.h"

namespace zandle {
namespace {

class DataSectionTest : public test::SettingsFixture {
protected:
    std::unique_ptr<DataSection> makeSection() {
        auto section = std::make_unique<DataSection>(fx.store, fx.fileActions);
        section->show();
        return section;
    }
};

TEST_F(DataSectionTest, DataRowShowsThePathElidedInTheMiddleAndRevealsIt) {
    auto section = makeSection();
    auto* path = child<ElidedLabel>(*section, QStringLiteral("documentPath"));
    ASSERT_NE(path, nullptr);
    const QString full = QString::fromStdString(fx.store->fileURL().string());
    EXPECT_EQ(path->text(), full);
    // At 120 pixels the full path cannot fit, so the shown text must hold a U+2026 ellipsis whose
    // head starts the full path and whose tail ends it.
    path->resize(120, path->height());
    const QString shown = path->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(full.endsWith(shown.section(QChar(0x2026), 1)));  // the file name stays readable
    EXPECT_TRUE(full.startsWith(shown.section(QChar(0x2026), 0, 0)));

    QPushButton* reveal = button(*section, QStringLiteral("Show in File Manager"));
    ASSERT_NE(reveal, nullptr);
    reveal->click();
    EXPECT_EQ(fx.fileActions.revealed, std::vector<Path>{fx.store->fileURL()});
}

}  // namespace
}  // namespace zandle
