#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

#include "Platform/Windows/WindowSystem.h"
#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceTitleBar.h"
#include "Zandle/Fence/FenceView.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "Zandle/Fence/PanelChrome.h"
#include "Zandle/Widgets/ElidedLabel.h"
#include "tests/app/support/FakeWindowSystem.h"
#include "tests/app/support/StoreFixture.h"

// Qt starts its tooltip timer only for mouse moves that come from the window system; this marks
// a made-up move as one, as Qt's own test library does.
QT_BEGIN_NAMESPACE
class QSpontaneKeyEvent {
public:
    static void setSpontaneous(QEvent* event) { event->setSpontaneous(); }
};
QT_END_NAMESPACE

namespace zandle {
namespace {

class FenceTitleBarTest : public ::testing::Test {
protected:
    FenceTitleBarTest() { windowSystem.active = 42; }  // another program has the keyboard
    test::StoreFixture fx;
    test::FakeWindowSystem windowSystem;

    FenceWindowServices services() {
        return {fx.store, fx.screens, windowSystem, fx.prompts, fx.fileActions, fx.application};
    }
    std::unique_ptr<FenceWindowController> open(const Fence& f) {
        auto controller = std::make_unique<FenceWindowController>(*fx.store->fence(f.id), services());
        test::drainEvents();
        return controller;
    }
    Fence stored(const Fence& f) { return *fx.store->fence(f.id); }
    static void press(QWidget& target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&target, &down);
    }
};

// The first descendant of the given type (the chrome's widgets carry no meta-object of their own).
template <class T>
T* findWidget(QWidget& root) {
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(widget)) return found;
    return nullptr;
}

const std::string longTitle =
    "Quarterly reports tax forms, receipts and everything else for 2026";  // 66 characters

TEST_F(FenceTitleBarTest, ALongTitleIsElidedAndNeverWidensTheFence) {
    ASSERT_EQ(longTitle.size(), 66u);
    const Rect frame{100, 100, 400, 300};
    for (const bool fromTheStart : {true, false}) {
        const Fence f = fx.addFence(frame, fromTheStart ? longTitle : "Short");
        auto controller = open(f);
        if (!fromTheStart) fx.store->updateFence(f.id, [](Fence& x) { x.title = longTitle; });
        test::drainEvents();

        EXPECT_EQ(controller->panel().width(), 400) << fromTheStart;
        EXPECT_EQ(stored(f).frame.rect(), frame) << fromTheStart;
        const auto* title = findWidget<ElidedLabel>(controller->view());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().toStdString(), longTitle);
        const QString shown = title->shownText();
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(QString::fromStdString(longTitle).startsWith(shown.chopped(1)));
        EXPECT_GT(shown.size(), 10);  // elided to the room there is, not to nothing
        // The buttons keep their place at the right end.
        const auto buttons = controller->view().findChildren<QToolButton*>();
        ASSERT_FALSE(buttons.empty());
        for (const QToolButton* button : buttons) {
            EXPECT_LE(button->geometry().right(), 400 - 10);
            EXPECT_LT(title->geometry().right(), button->geometry().left());
        }
    }
}

// The label is laid out at its own text's width; a width rounded down from the text's fractional
// advance used to cut Latin titles such as "Fence 1" to "Fence…".
TEST_F(FenceTitleBarTest, AShortTitleIsShownWhole) {
    for (const char* name :
         {"桌面", "Fence 1", "Fence 12", "Downloads", "iiiiiii", "WWW mmm", "照片 Photos"}) {
        auto controller = open(fx.addFence({100, 100, 400, 300}, name));
        const auto* title = findWidget<ElidedLabel>(controller->view());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->shownText(), QString::fromUtf8(name)) << "width " << title->width();
    }
}

// Fences are never the active window, so Qt would otherwise keep their tooltips to itself.
TEST_F(FenceTitleBarTest, TooltipsShowOnAnInactiveFence) {
    auto controller = open(fx.addFence({100, 100, 400, 300}));
    QWidget other;  // the window the user works in
    other.setGeometry(600, 500, 200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::runEventsUntil([&] { return other.isActiveWindow(); }));
    ASSERT_FALSE(controller->panel().isActiveWindow());

    QToolButton* roll = nullptr;
    for (QToolButton* button : controller->view().findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Roll up the fence")) roll = button;
    ASSERT_NE(roll, nullptr);
    const QPoint inside(roll->width() / 2, roll->height() / 2);
    QMouseEvent hover(QEvent::MouseMove, QPointF(inside), QPointF(roll->mapToGlobal(inside)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&hover);
    qApp->notify(roll, &hover);
    EXPECT_TRUE(test::runEventsUntil([] { return QToolTip::isVisible(); }, std::chrono::milliseconds(4000)));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Roll up the fence"));
    QToolTip::hideText();
}

// The user was typing elsewhere before renaming; ending the rename gives that window its keyboard
// back, whichever way it ends.
TEST_F(FenceTitleBarTest, EndingARenameGivesTheKeyboardBack) {
    struct Case {
        int key;
        std::optional<WindowSystem::WindowId> before;
    };
    const Case cases[] = {{Qt::Key_Return, 42}, {Qt::Key_Escape, 42}, {Qt::Key_Return, std::nullopt}};
    for (const Case& c : cases) {
        const Fence f = fx.addFence({100, 100, 400, 300}, "Old");
        auto controller = open(f);
        windowSystem.givenTo.clear();
        windowSystem.active = c.before;
        controller->view().titleBar().startRename();
        EXPECT_TRUE(windowSystem.givenTo.empty());
        windowSystem.active = WindowSystem::WindowId(controller->panel().winId());  // renaming
        controller->view().titleBar().setDraftTitle("New");
        press(*controller->view().findChild<QLineEdit*>(), c.key);
        EXPECT_FALSE(controller->view().titleBar().isRenaming());
        ASSERT_EQ(windowSystem.givenTo.size(), 1u) << c.key;
        EXPECT_EQ(windowSystem.givenTo[0], c.before) << c.key;
        EXPECT_EQ(stored(f).title, c.key == Qt::Key_Return ? "New" : "Old");
    }
}

// Nothing of the grip may show outside the rounded glass, whatever the corner radius.
TEST_F(FenceTitleBarTest, TheResizeGripStaysInsideTheRoundedGlass) {
    for (const double radius : {10.0, 18.0, 30.0}) {
        const Fence f = fx.addFence({100, 100, 400, 300});
        fx.store->updateAppearance(f.id, 1.0, radius, false);
        auto controller = open(f);
        const QImage image = controller->panel().grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(400, 300));
        // Pixel centres clearly outside the bottom-right arc (past its antialiased rim) stay clear.
        const double cx = 400 - 0.5 - radius, cy = 300 - 0.5 - radius;
        int painted = 0;
        for (int y = int(cy); y < 300; ++y)
            for (int x = int(cx); x < 400; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx <= 0 || dy <= 0 || std::hypot(dx, dy) <= radius + 1.5) continue;
                if (qAlpha(image.pixel(x, y)) != 0) ++painted;
            }
        EXPECT_EQ(painted, 0) << "radius " << radius;
        const auto* grip = findWidget<ResizeGripHandle>(controller->view());
        ASSERT_NE(grip, nullptr);
        EXPECT_TRUE(grip->isVisible());
    }
}

TEST_F(FenceTitleBarTest, TheGripKeepsItsUsualPlaceOnUsualCorners) {
    auto controller = open(fx.addFence({100, 100, 400, 300}));
    const auto* grip = findWidget<ResizeGripHandle>(controller->view());
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->geometry(), QRect(400 - 4 - 22, 300 - 4 - 22, 22, 22));
    EXPECT_EQ(grip->cursor().shape(), Qt::SizeFDiagCursor);
}

}  // namespace
}  // namespace zandle
