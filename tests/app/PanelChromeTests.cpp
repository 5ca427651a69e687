#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "Platform/Windows/Screens.h"
#include "Zandle/Fence/PanelChrome.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

void send(QWidget& target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = target.mapFromGlobal(QPointF(global));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// The drag starts after 3 pixels, and the pixels below that threshold are not lost: the point
// that was pressed stays under the pointer, whether the window manager or Zandle moves the window.
TEST(WindowDragHandle, TheMoveStartsAtThreePixelsAndNeverSlips) {
    test::ensureApplication();
    for (const bool windowManagerMoves : {true, false}) {
        QWidget window;
        window.setGeometry(200, 150, 300, 200);
        auto* handle = new WindowDragHandle(&window);
        handle->setGeometry(0, 0, 300, 30);
        window.show();
        const QPoint start = window.pos();
        std::vector<QPoint> handedOverAt;
        handle->startSystemMove = [&](const QPoint& topLeft) {
            handedOverAt.push_back(topLeft);
            if (!windowManagerMoves) return false;
            window.move(topLeft);
            return true;
        };
        const QPoint pressed = handle->mapToGlobal(QPoint(50, 10));
        send(*handle, QEvent::MouseButtonPress, pressed, Qt::LeftButton);
        send(*handle, QEvent::MouseMove, pressed + QPoint(1, 1), Qt::LeftButton);
        EXPECT_TRUE(handedOverAt.empty()) << windowManagerMoves;
        EXPECT_EQ(window.pos(), start);

        send(*handle, QEvent::MouseMove, pressed + QPoint(2, 1), Qt::LeftButton);
        ASSERT_EQ(handedOverAt.size(), 1u) << windowManagerMoves;
        EXPECT_EQ(handedOverAt[0], start + QPoint(2, 1));
        EXPECT_EQ(window.pos(), start + QPoint(2, 1));

        send(*handle, QEvent::MouseMove, pressed + QPoint(40, 25), Qt::LeftButton);
        if (!windowManagerMoves) {
            EXPECT_EQ(window.pos(), start + QPoint(40, 25));
        }
        send(*handle, QEvent::MouseButtonRelease, pressed + QPoint(40, 25), Qt::NoButton);
        EXPECT_EQ(handedOverAt.size(), 1u);
    }
}

TEST(WindowDragHandle, AClickThatStaysWithinTheThresholdMovesNothing) {
    test::ensureApplication();
    QWidget window;
    window.setGeometry(200, 150, 300, 200);
    auto* handle = new WindowDragHandle(&window);
    handle->setGeometry(0, 0, 300, 30);
    window.show();
    const QPoint start = window.pos();
    int handOvers = 0;
    handle->startSystemMove = [&](const QPoint&) { return ++handOvers, true; };
    const QPoint pressed = handle->mapToGlobal(QPoint(50, 10));
    send(*handle, QEvent::MouseButtonPress, pressed, Qt::LeftButton);
    send(*handle, QEvent::MouseMove, pressed + QPoint(-1, 1), Qt::LeftButton);
    send(*handle, QEvent::MouseButtonRelease, pressed + QPoint(-1, 1), Qt::NoButton);
    EXPECT_EQ(handOvers, 0);
    EXPECT_EQ(window.pos(), start);
}

TEST(ResizeGrip, SitsFourInForTheUsualCornersAndFurtherInForRoundOnes) {
    struct Case {
        double radius;
        int minimum, maximum;
    };
    const Case cases[] = {{0, 4, 4}, {10, 4, 4}, {18, 4, 4}, {30, 6, 10}, {60, 12, 22}};
    for (const Case& c : cases) {
        const int inset = resizeGripInset(c.radius);
        EXPECT_GE(inset, c.minimum) << c.radius;
        EXPECT_LE(inset, c.maximum) << c.radius;
    }
    EXPECT_LE(resizeGripInset(30), resizeGripInset(60));
}

// Every grip copies one shared picture of its strokes; over any backdrop, at a whole pixel ratio
// and wherever it sits on whole pixels, that gives exactly the pixels of the strokes painted there.
TEST(ResizeGrip, PaintsTheVeryPixelsOfItsStrokes) {
    test::ensureApplication();
    NoScreens screens;
    const QColor backdrops[] = {Qt::transparent, QColor(40, 60, 90),
                                QColor::fromRgbF(0.2f, 0.5f, 0.9f, 0.45f), QColor::fromRgbF(1, 1, 1, 0.3f)};
    for (const int scale : {1, 2}) {
        for (const QColor& backdrop : backdrops) {
            for (const QPoint at : {QPoint(0, 0), QPoint(5, 3)}) {
                const auto canvas = [&] {
                    QImage image(40 * scale, 40 * scale, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(scale);
                    image.fill(backdrop);
                    return image;
                };
                QImage expected = canvas();
                {
                    QPainter painter(&expected);
                    painter.translate(at);
                    paintResizeGripStrokes(painter, QSizeF(22, 22));
                }
                // Twice, so that the second grip copies what the first one made.
                for (int round = 0; round < 2; ++round) {
                    ResizeGripHandle grip(screens, nullptr);
                    QImage painted = canvas();
                    grip.render(&painted, at, QRegion(), QWidget::RenderFlags());
                    ASSERT_EQ(painted, expected)
                        << "scale " << scale << ", backdrop " << backdrop.name(QColor::HexArgb).toStdString()
                        << ", at " << at.x() << "," << at.y() << ", round " << round;
                }
                // The strokes are there at all.
                EXPECT_NE(expected, canvas());
            }
        }
    }
}

}  // namespace
}  // namespace zandle
