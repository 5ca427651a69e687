#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <QCheckBox>
#include <QGroupBox>
#include <QRegularExpression>
#include <QSet>

#include "Platform/Autostart/FakeAutostart.h"
#include "Zandle/AboutDialog.h"
#include "Zandle/Draw/DrawView.h"
#include "Zandle/Fence/FenceMenuModel.h"
#include "Zandle/Fence/FenceTexts.h"
#include "Zandle/Grid/EmptyFencePlaceholder.h"
#include "Zandle/Grid/FenceItemMenu.h"
#include "Zandle/Prompts.h"
#include "Zandle/QtTranslations.h"
#include "Zandle/Settings/NewSnapshotName.h"
#include "Zandle/Settings/SettingsWindow.h"
#include "Zandle/Tray/TrayMenuModel.h"
#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/Fence.h"
#include "ZandleCore/Model/LayoutSnapshot.h"
#include "ZandleCore/Runtime/Vocabulary.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/app/support/StoreFixture.h"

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

std::vector<std::string> labels(const std::vector<FenceMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const FenceMenuEntry& e : entries) out.push_back(e.label);
    return out;
}

const std::vector<FenceMenuEntry>& submenu(const std::vector<FenceMenuEntry>& entries,
                                           const std::string& label) {
    for (const FenceMenuEntry& e : entries)
        if (e.label == label) return e.children;
    static const std::vector<FenceMenuEntry> none;
    ADD_FAILURE() << "no submenu " << label;
    return none;
}

TEST_F(ChineseSession, FenceMenuAndDeleteQuestion) {
    Fence portal;
    portal.source = FenceSource::folder(FenceFolderRef{});
    portal.collapsed = true;
    const auto collection = buildFenceMenu(Fence{}, AppSettings{});
    EXPECT_EQ(labels(collection),
              (std::vector<std::string>{"重命名…", "卷起", "", "图标大小", "排序方式", "外观", "玻璃配色", "",
                                        "绑定文件夹门户…", "", "删除围栏"}));
    EXPECT_EQ(labels(buildFenceMenu(portal, AppSettings{})),
              (std::vector<std::string>{"重命名…", "展开", "", "图标大小", "排序方式", "外观", "玻璃配色", "",
                                        "改绑其他文件夹…", "转为普通围栏", "", "删除围栏"}));
    EXPECT_EQ(labels(submenu(collection, "图标大小")),
              (std::vector<std::string>{"44 px", "56 px", "64 px", "76 px", "96 px"}));
    EXPECT_EQ(labels(submenu(collection, "排序方式")),
              (std::vector<std::string>{"手动排列", "按名称", "按类型", "按添加时间"}));
    EXPECT_EQ(labels(submenu(collection, "玻璃配色")),
              (std::vector<std::string>{"清透", "湖蓝", "紫罗兰", "薄荷", "琥珀", "蔷薇", "石墨"}));
    const auto& appearance = submenu(collection, "外观");
    EXPECT_EQ(labels(appearance),
              (std::vector<std::string>{"圆角", "不透明度", "通透玻璃", "更多外观设置…"}));
    EXPECT_EQ(labels(submenu(appearance, "圆角")), (std::vector<std::string>{"小", "中", "大"}));
    EXPECT_EQ(labels(submenu(appearance, "不透明度")),
              (std::vector<std::string>{"清透", "轻柔", "常规", "浓郁"}));

    const DeleteAlertText text = deleteAlertText("下载", 3);
    EXPECT_EQ(text.message, "删除「下载」？");
    EXPECT_EQ(text.informative, "围栏里收纳了 3 个文件，删除后如何处理？");
    EXPECT_EQ(deleteAlertText("x", 1).informative, "围栏里收纳了 1 个文件，删除后如何处理？");
}

TEST_F(ChineseSession, SnapshotNamesCarryTheWordForSnapshot) {
    const std::string name = newSnapshotName(std::chrono::system_clock::now());
    EXPECT_TRUE(name.starts_with("快照 ")) << name;
    EXPECT_EQ(name.size(), std::string("快照 ").size() + std::string("MM-dd HH:mm").size()) << name;
}

// Every section's heading, switch, button and label, as the settings window shows them.
TEST_F(ChineseSession, SettingsWindowTexts) {
    test::StoreFixture fx;
    fx.addFence({0, 0, 300, 200}, "A");
    fx.store->saveLayoutSnapshot(std::string("一"));
    test::FakeDesktopIcons icons;
    icons.fileManager = "pcmanfm";
    FakeAutostart login;
    SettingsWindow window(fx.store, icons, login, fx.fileActions);
    window.show();
    QSet<QString> texts;
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) texts << box->title();
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) texts << b->text();
    for (const QLabel* l : window.findChildren<QLabel*>()) texts << l->text();
    const QStringList expected{
        "通用",
        "开机自动启动",
        "全局图标大小",
        "64 px",
        "桌面",
        "隐藏桌面真实图标",
        "双击空白桌面进入 / 退出清爽桌面",
        "清爽桌面 = 围栏和真实图标一起隐藏，只留壁纸。隐藏真实图标由 pcmanfm 完成，退出时自动恢复。",
        "快捷键",
        "清爽桌面（围栏+图标全隐）",
        "Ctrl+Alt+F",
        "框选新建围栏",
        "Ctrl+Alt+N",
        "仅显隐围栏",
        "托盘菜单 → 隐藏所有围栏",
        "Ctrl+Alt+H",
        "双击围栏标题栏可将其卷起；拖动标题栏移动围栏。",
        "围栏外观",
        "不透明度",
        "圆角",
        "18 px",
        "通透玻璃（更透明）",
        "布局快照",
        "一键保存/恢复所有围栏的位置与卷起状态",
        "保存当前布局",
        "恢复",
        "删除",
        "数据",
        "在文件管理器中显示",
        "桌面围栏"};
    for (const QString& text : expected) EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    static const QRegularExpression points(QStringLiteral("\\d ?pt\\b"));
    for (const QString& text : texts) {
        for (const char* macWord :
             {"访达", "废纸篓", "⌃", "⌥", "菜单栏", "Finder", "Liquid Glass", "辅助功能"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(macWord))) << text.toStdString();
        EXPECT_FALSE(text.contains(points)) << text.toStdString();
    }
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
