#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>

#include "Zandle/AboutDialog.h"
#include "Zandle/Draw/DrawView.h"
#include "Zandle/Grid/EmptyFencePlaceholder.h"
#include "Zandle/Grid/FenceItemMenu.h"
#include "Zandle/QtTranslations.h"
#include "Zandle/Tray/TrayMenuModel.h"
#include "ZandleCore/Model/LayoutSnapshot.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

// The whole process runs as an English session would.
[[maybe_unused]] const bool englishSession = test::useSessionLocale("en_US.UTF-8");

TEST(EnglishSession, NeitherZandleNorQtSpeaksChinese) {
    test::ensureApplication();
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));

    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Cancel");
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), "Close");

    TrayMenuState changed;
    changed.fencesHidden = changed.desktopIconsHidden = changed.cleanModeActive = true;
    std::vector<std::string> texts{
        emptyFencePlaceholder(true).text,         emptyFencePlaceholder(false).text,
        AboutDialog::versionText().toStdString(), AboutDialog::descriptionText().toStdString(),
        AboutDialog::licenceText().toStdString(), drawHintText().toStdString()};
    for (const TrayMenuState& state : {TrayMenuState{}, changed})
        for (const TrayMenuEntry& e : buildTrayMenu(state)) texts.push_back(e.title);
    for (const ItemMenuEntry& e : buildItemMenu({true, false, true})) texts.push_back(e.label);
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const std::string& text : texts) EXPECT_FALSE(QString::fromStdString(text).contains(han)) << text;
    EXPECT_EQ(texts[6], "New Empty Fence");
}

}  // namespace
}  // namespace zandle
