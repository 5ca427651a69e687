#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include "Platform/Autostart/FakeAutostart.h"
#include "Zandle/Application.h"
#include "Zandle/Widgets/ElidedLabel.h"
#include "Zandle/Settings/SettingsValues.h"
#include "Zandle/Settings/SettingsView.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

TEST(SettingsValuesTest, ValueTextsCutToWholeNumbers) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {SettingsValues::iconSizeText(64), "64 pt"},
        {SettingsValues::iconSizeText(44.9), "44 pt"},
        {SettingsValues::opacityText(0.555), "55%"},  // cut, not rounded
        {SettingsValues::opacityText(0.999), "99%"},
        {SettingsValues::opacityText(0.29), "29%"},  // 0.29 × 100 is just under 29 in binary
        {SettingsValues::opacityText(1.0), "100%"},
        {SettingsValues::opacityText(0.2), "20%"},
        {SettingsValues::cornerRadiusText(18), "18pt"},
        {SettingsValues::cornerRadiusText(18.9), "18pt"},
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

TEST(SettingsValuesTest, SnapshotDatesAreNumericWithAShortTime) {
    const QDateTime date(QDate(2026, 12, 14), QTime(9, 5, 7));
    const std::pair<QLocale, QString> cases[] = {
        {QLocale(QStringLiteral("zh_CN")), QStringLiteral("2026/12/14 09:05")},
        {QLocale(QStringLiteral("de_DE")), QStringLiteral("14.12.26 09:05")},
        {QLocale::c(), QStringLiteral("2026-12-14 09:05")},  // no month names, no seconds
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(SettingsView::snapshotDateText(date, locale), expected) << locale.name().toStdString();
}

// A settings view over a store in a temporary folder, with fake desktop services.
class SettingsViewTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsView> makeView() {
        auto view = std::make_unique<SettingsView>(fx.store, icons, login, fx.fileActions);
        view->show();
        return view;
    }
    template <typename T>
    static T* child(QWidget& view, const QString& name) {
        T* found = view.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QWidget* fenceBlock(QWidget& view, const Fence& fence) {
        return view.findChild<QWidget*>(
            QStringLiteral("fence-%1").arg(QString::fromStdString(fence.id.toString())));
    }
    static QPushButton* button(QWidget& parent, const QString& title) {
        for (QPushButton* b : parent.findChildren<QPushButton*>())
            if (b->text() == title && b->isVisibleTo(&parent)) return b;
        return nullptr;
    }
    std::vector<QWidget*> snapshotRows(QWidget& view) {
        std::vector<QWidget*> rows;
        for (const LayoutSnapshot& s : fx.store->document().settings.layoutSnapshots) {
            QWidget* row = nullptr;
            for (QWidget* w : view.findChildren<QWidget*>(
                     QStringLiteral("snapshot-%1").arg(QString::fromStdString(s.id.toString()))))
                if (w->isVisibleTo(&view)) row = w;
            rows.push_back(row);
        }
        return rows;
    }

    test::StoreFixture fx;
    test::FakeDesktopIcons icons;
    FakeAutostart login;
};

TEST_F(SettingsViewTest, IconSizeSliderGivesOnlyTheStepsAndEveryIntermediateValue) {
    auto view = makeView();
    auto* slider = child<QSlider>(*view, QStringLiteral("globalIconSize"));
    auto* text = child<QLabel>(*view, QStringLiteral("globalIconSizeText"));
    ASSERT_TRUE(slider && text);
    EXPECT_EQ(text->text(), QStringLiteral("64 pt"));
    EXPECT_TRUE(slider->hasTracking());

    std::vector<double> stored;
    for (int i = slider->minimum(); i <= slider->maximum(); ++i) {
        slider->setValue(i);
        stored.push_back(fx.store->document().settings.globalIconSize);
    }
    std::vector<double> expected;
    for (double v = 44; v <= 96; v += 4) expected.push_back(v);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(text->text(), QStringLiteral("96 pt"));

    // Paging and single steps, as keys and wheel move it, land on steps too.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(fx.store->document().settings.globalIconSize, 92);
}

// Scrolling the window with the wheel passes over sliders without moving them; a slider the
// keyboard is on takes the wheel.
TEST_F(SettingsViewTest, WheelMovesOnlyTheSliderWithTheKeyboard) {
    auto view = makeView();
    auto* slider = child<QSlider>(*view, QStringLiteral("globalIconSize"));
    ASSERT_NE(slider, nullptr);
    const auto wheelDown = [slider] {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheelDown());
    EXPECT_EQ(fx.store->document().settings.globalIconSize, 64);

    QApplication::setActiveWindow(view.get());
    slider->setFocus();
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_TRUE(wheelDown());
    EXPECT_EQ(fx.store->document().settings.globalIconSize, 60);
}

TEST_F(SettingsViewTest, LoginSwitchRevertsWhenRegistrationFailsAndStoresFalse) {
    fx.store->updateSettings([](AppSettings& s) { s.launchAtLogin = true; });  // a stale stored choice
    login.failChanges = true;
    auto view = makeView();
    auto* box = child<QCheckBox>(*view, QStringLiteral("launchAtLogin"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());  // the system's status, not the stored setting

    box->click();
    EXPECT_EQ(login.registerCalls, 1);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(fx.store->document().settings.launchAtLogin);
}

TEST_F(SettingsViewTest, LoginSwitchKeepsTheChoiceWhenTheChangeIsMade) {
    auto view = makeView();
    auto* box = child<QCheckBox>(*view, QStringLiteral("launchAtLogin"));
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

TEST_F(SettingsViewTest, DesktopSwitchesShowTheRealStateAndReachTheStore) {
    icons.hidden = true;
    auto view = makeView();
    auto* hide = child<QCheckBox>(*view, QStringLiteral("desktopIconsHidden"));
    auto* doubleClick = child<QCheckBox>(*view, QStringLiteral("doubleClickToggle"));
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

TEST_F(SettingsViewTest, AppearanceSectionFollowsTheFences) {
    auto view = makeView();
    auto* none = view->findChild<QLabel*>(QStringLiteral("noFences"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisibleTo(view.get()));
    EXPECT_EQ(none->text(), QStringLiteral("还没有围栏"));

    const Fence a = fx.addFence({0, 0, 300, 200}, "A");
    fx.store->updateAppearance(a.id, 0.555, 18.0, std::nullopt);
    QWidget* block = fenceBlock(*view, a);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("noFences")) &&
                 view->findChild<QLabel*>(QStringLiteral("noFences"))->isVisibleTo(view.get()));
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("opacityText"))->text(), QStringLiteral("55%"));
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("cornerRadiusText"))->text(), QStringLiteral("18pt"));

    // The sliders write the fence; the corner radius moves in steps of 2 from 4 to 40.
    auto* opacity = child<QSlider>(*block, QStringLiteral("opacity"));
    opacity->setValue(300);
    EXPECT_DOUBLE_EQ(fx.store->fence(a.id)->opacity, 0.3);
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("opacityText"))->text(), QStringLiteral("30%"));
    auto* radius = child<QSlider>(*block, QStringLiteral("cornerRadius"));
    std::set<double> radii;
    for (int i = radius->minimum(); i <= radius->maximum(); ++i) {
        radius->setValue(i);
        radii.insert(fx.store->fence(a.id)->cornerRadius);
    }
    EXPECT_EQ(radii.size(), 19u);
    EXPECT_EQ(*radii.begin(), 4);
    EXPECT_EQ(*radii.rbegin(), 40);
    child<QCheckBox>(*block, QStringLiteral("clearGlass"))->click();
    EXPECT_TRUE(fx.store->fence(a.id)->clearGlass);

    // A change made elsewhere (the fence's own menu) moves the slider here.
    fx.store->updateAppearance(a.id, 0.8, std::nullopt, std::nullopt);
    EXPECT_EQ(opacity->value(), 800);
    EXPECT_EQ(child<QLabel>(*block, QStringLiteral("opacityText"))->text(), QStringLiteral("80%"));
}

// Rows built after the window opened still come in their place when the user presses Tab.
TEST_F(SettingsViewTest, TabFollowsTheWindowFromTopToBottomAfterRowsAreRebuilt) {
    auto view = makeView();
    const Fence a = fx.addFence({0, 0, 300, 200}, "A");
    fx.store->saveLayoutSnapshot(std::string("一"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto nextByTab = [](QWidget* w) {
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible());
        return w;
    };
    QWidget* w = child<QCheckBox>(*view, QStringLiteral("doubleClickToggle"));
    ASSERT_NE(w, nullptr);
    QWidget* block = fenceBlock(*view, a);
    ASSERT_NE(block, nullptr);
    w = nextByTab(w);
    EXPECT_EQ(w, block->findChild<QSlider*>(QStringLiteral("opacity")));
    w = nextByTab(nextByTab(w));
    EXPECT_EQ(w, block->findChild<QCheckBox*>(QStringLiteral("clearGlass")));
    w = nextByTab(w);
    EXPECT_EQ(w, button(*view, QStringLiteral("保存当前布局")));
    w = nextByTab(w);
    EXPECT_EQ(w, button(*view, QStringLiteral("恢复")));
    w = nextByTab(nextByTab(w));
    EXPECT_EQ(w, button(*view, QStringLiteral("在访达中显示")));
}

TEST_F(SettingsViewTest, SnapshotRowsInStoredOrderAndDeleteRemovesOneAtOnce) {
    fx.addFence({0, 0, 300, 200}, "A");
    fx.store->saveLayoutSnapshot(std::string("一"));
    fx.store->saveLayoutSnapshot(std::string("二"));
    auto view = makeView();
    QPushButton* save = button(*view, QStringLiteral("保存当前布局"));
    ASSERT_NE(save, nullptr);
    save->click();
    const auto snapshots = fx.store->document().settings.layoutSnapshots;
    ASSERT_EQ(snapshots.size(), 3u);

    QCoreApplication::processEvents();  // lays the new rows out
    std::vector<QWidget*> rows = snapshotRows(*view);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_NE(rows[i], nullptr) << i;
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(snapshots[i].date.time_since_epoch())
                .count();
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("date"))->text(),
                  SettingsView::snapshotDateText(QDateTime::fromMSecsSinceEpoch(millis), QLocale::system()));
    }
    // Rows appear in the stored order, whatever their layout position.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1]->y(), rows[i]->y());

    QPushButton* remove = button(*rows[1], QStringLiteral("删除"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto left = fx.store->document().settings.layoutSnapshots;
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id, snapshots[0].id);
    EXPECT_EQ(left[1].id, snapshots[2].id);
    EXPECT_EQ(snapshotRows(*view).size(), 2u);
    for (QWidget* row : snapshotRows(*view)) EXPECT_NE(row, nullptr);
}

TEST_F(SettingsViewTest, DataRowShowsThePathElidedInTheMiddleAndRevealsIt) {
    auto view = makeView();
    auto* path = child<ElidedLabel>(*view, QStringLiteral("documentPath"));
    ASSERT_NE(path, nullptr);
    const QString full = QString::fromStdString(fx.store->fileURL().string());
    EXPECT_EQ(path->text(), full);
    path->resize(120, path->height());
    const QString shown = path->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(full.endsWith(shown.section(QChar(0x2026), 1)));  // the file name stays readable
    EXPECT_TRUE(full.startsWith(shown.section(QChar(0x2026), 0, 0)));

    QPushButton* reveal = button(*view, QStringLiteral("在访达中显示"));
    ASSERT_NE(reveal, nullptr);
    reveal->click();
    EXPECT_EQ(fx.fileActions.revealed, std::vector<Path>{fx.store->fileURL()});
}

// The application keeps one settings window at a time and builds a fresh one once it is closed.
TEST(SettingsWindowTest, OneWindowAtATime) {
    test::ensureApplication();
    test::TempFolder home;
    std::filesystem::create_directories(home / "Desktop");
    Application application(test::fakeAppServices(home.path()).services);

    const auto settingsWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("Zandle 设置") && w->isVisible()) ++n;
        return n;
    };
    EXPECT_EQ(application.settingsWindow(), nullptr);
    application.openSettings();
    QWidget* first = application.settingsWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(560, 700));
    EXPECT_EQ(first->minimumSize(), QSize(480, 480));
    EXPECT_NE(first->findChild<SettingsView*>(), nullptr);
    application.openSettings();
    EXPECT_EQ(application.settingsWindow(), first);
    EXPECT_EQ(settingsWindows(), 1);

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(application.settingsWindow(), nullptr);
    EXPECT_EQ(settingsWindows(), 0);
    application.openSettings();
    ASSERT_NE(application.settingsWindow(), nullptr);
    EXPECT_EQ(settingsWindows(), 1);
}

}  // namespace
}  // namespace zandle
