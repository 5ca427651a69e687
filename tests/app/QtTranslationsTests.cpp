#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "Zandle/AboutDialog.h"
#include "Zandle/Draw/DrawView.h"
#include "Zandle/Grid/EmptyFencePlaceholder.h"
#include "Zandle/Grid/FenceItemMenu.h"
#include "Zandle/Prompts.h"
#include "Zandle/QtTranslations.h"
#include "Zandle/Tray/TrayMenuModel.h"
#include "ZandleCore/Model/LayoutSnapshot.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

// The whole process runs as a Chinese session would.
[[maybe_unused]] const bool chineseSession = test::useSessionLocale("zh_CN.UTF-8");

TEST(UiLanguage, TheFirstLanguageZandleSpeaksDecides) {
    struct Case {
        QStringList uiLanguages;  // as QLocale::uiLanguages() lists them for the session
        UiLanguage expected;
    };
    const Case cases[] = {
        {{}, UiLanguage::english},
        {{"C"}, UiLanguage::english},  // LANG=C
        {{"POSIX"}, UiLanguage::english},
        {{"en-US", "en-Latn-US", "en"}, UiLanguage::english},  // LANG=en_US.UTF-8
        {{"de-DE", "de"}, UiLanguage::english},                // no German: the source texts
        {{"zh-CN", "zh-Hans-CN", "zh"}, UiLanguage::chinese},  // LANG=zh_CN.UTF-8
        {{"zh-TW", "zh-Hant-TW"}, UiLanguage::chinese},        // LANG=zh_TW.UTF-8
        {{"zh-Hans-CN", "zh-CN", "zh"}, UiLanguage::chinese},  // LANGUAGE=zh_Hans_CN
        {{"zh"}, UiLanguage::chinese},
        {{"ZH-hk"}, UiLanguage::chinese},
        {{"zh_CN.UTF-8"}, UiLanguage::chinese},  // the variable's own spelling
        {{"fr", "fr-Latn-FR", "fr-FR", "zh", "zh-Hans-CN", "zh-CN"}, UiLanguage::chinese},  // LANGUAGE=fr:zh
        {{"fr", "en", "zh"}, UiLanguage::english},  // English is wanted before Chinese
        {{"zha"}, UiLanguage::english},             // Zhuang, not Chinese
    };
    for (const Case& c : cases)
        EXPECT_EQ(uiLanguageFor(c.uiLanguages), c.expected) << c.uiLanguages.join(':').toStdString();
}

class ChineseSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureApplication();
        installed = installQtTranslations(*QCoreApplication::instance());
    }
    static inline bool installed = false;
};

TEST_F(ChineseSession, QtsOwnButtonsSpeakChinese) {
    ASSERT_TRUE(installed);
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "取消");
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), "关闭");
}

std::vector<std::string> titles(const std::vector<TrayMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const TrayMenuEntry& e : entries) out.push_back(e.title);
    return out;
}

TEST_F(ChineseSession, TrayMenuInEveryState) {
    const std::vector<std::string> rows{"新建空围栏", "框选新建围栏", "新建文件夹门户…",  "",
                                        "清爽桌面",   "隐藏所有围栏", "隐藏桌面真实图标", "布局快照",
                                        "",           "设置…",        "关于 Zandle",      "",
                                        "退出 Zandle"};
    EXPECT_EQ(titles(buildTrayMenu(TrayMenuState{})), rows);

    TrayMenuState changed;
    changed.fencesHidden = changed.desktopIconsHidden = changed.cleanModeActive = true;
    const auto menu = buildTrayMenu(changed);
    EXPECT_EQ(menu[4].title, "退出清爽桌面");
    EXPECT_EQ(menu[5].title, "显示所有围栏");
    EXPECT_EQ(menu[6].title, "恢复桌面真实图标");
    EXPECT_EQ(titles(menu[7].children), std::vector<std::string>{"保存当前布局"});
}

TEST_F(ChineseSession, ItemMenuNamesTheFileManagerAndTheTrash) {
    std::vector<std::string> labels;
    for (const ItemMenuEntry& e : buildItemMenu({true, false, true})) labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"打开", "在文件管理器中显示", "", "移到桌面", "移到回收站"}));
    EXPECT_EQ(buildItemMenu({false, false, true}).back().label, "从围栏移除");
}

TEST_F(ChineseSession, PlaceholdersAboutAndDrawingOverlay) {
    EXPECT_EQ(emptyFencePlaceholder(true).text, "文件夹为空");
    EXPECT_EQ(emptyFencePlaceholder(false).text, "把文件拖到这里");

    AboutDialog about("/home/user/.local/share/Zandle/fences.json");
    EXPECT_EQ(about.windowTitle(), "关于 Zandle");
    EXPECT_EQ(AboutDialog::versionText(), QStringLiteral("版本 ") + QStringLiteral(ZANDLE_VERSION));
    EXPECT_EQ(AboutDialog::descriptionText(), "把桌面上的文件收进半透明玻璃围栏的桌面整理工具。");
    EXPECT_EQ(AboutDialog::licenceText(), "以 MIT 许可证发布");
    EXPECT_EQ(about.findChild<QLabel*>("document")->text(),
              "文档：/home/user/.local/share/Zandle/fences.json");

    EXPECT_EQ(drawHintText(), " 拖出矩形创建围栏 · 右键 / Esc 取消 ");
    const DrawView view(QRect(0, 0, 640, 480), [](const DrawResult&) {});
    EXPECT_EQ(view.windowTitle(), "Zandle 框选新建围栏");
}

TEST_F(ChineseSession, DeleteAlertButtons) {
    QStringList buttons;
    // Read once the alert runs, then answered with its escape button.
    QTimer::singleShot(0, [&buttons] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            box->escapeButton()->click();
        }
    });
    QtPrompts prompts;
    EXPECT_EQ(prompts.askDelete("删除「旧」？", "…"), Prompts::DeleteChoice::cancel);
    QStringList expected{"文件移到桌面", "文件留在原地", "取消"};
    expected.sort();
    buttons.sort();
    EXPECT_EQ(buttons, expected);
}

}  // namespace
}  // namespace zandle
