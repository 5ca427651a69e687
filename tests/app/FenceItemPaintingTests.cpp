#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringListModel>
#include <QStyleOptionViewItem>

#include "Zandle/Grid/FenceItemDelegate.h"
#include "Zandle/Widgets/ShadowedPainting.h"
#include "Zandle/Grid/ThumbnailRequests.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

TEST(FenceItemPainting, SelectionOutweighsHover) {
    struct Case {
        bool selected, hovered;
        double opacity;
    };
    const Case cases[] = {{false, false, 0}, {false, true, 0.12}, {true, false, 0.22}, {true, true, 0.22}};
    for (const Case& c : cases)
        EXPECT_EQ(FenceItemDelegate::highlightOpacity(c.selected, c.hovered), c.opacity)
            << c.selected << c.hovered;
}

// A picture that is not square fills the whole S x S square: stretched, not fitted.
TEST(FenceItemPainting, PicturesAreStretchedToTheSquare) {
    test::ensureApplication();
    QImage wide(120, 40, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::red);
    const double S = 64, scale = 2;
    const QImage picture = itemPicture(wide, S, scale).convertToFormat(QImage::Format_ARGB32);
    const double margin = shadowMargin(Shadow{Qt::black, 2, {0, 1}});
    ASSERT_EQ(picture.width(), int((S + 2 * margin) * scale));
    const int left = int(margin * scale), top = int(margin * scale), edge = int(S * scale);
    // Near each corner of the square, and in the middle: the picture's red, opaque.
    for (const QPoint p :
         {QPoint(left + 2, top + 2), QPoint(left + edge - 3, top + 2), QPoint(left + 2, top + edge - 3),
          QPoint(left + edge - 3, top + edge - 3), QPoint(left + edge / 2, top + edge / 2)}) {
        const QRgb pixel = picture.pixel(p);
        EXPECT_EQ(qAlpha(pixel), 255) << p.x() << "," << p.y();
        EXPECT_GT(qRed(pixel), 240) << p.x() << "," << p.y();
    }
    // Below the square, the shadow: dark and partly transparent.
    const QRgb below = picture.pixel(left + edge / 2, top + edge + 1);
    EXPECT_GT(qAlpha(below), 0);
    EXPECT_LT(qAlpha(below), 255);
    EXPECT_LT(qRed(below), 60);
}

// One opaque dot casts a shadow whose every pixel is known: two box passes each way make a
// triangle of weights 1..5..1 along each axis, all over 5^4.
TEST(FenceItemPainting, ShadowsSpreadAsTwoBoxPassesEachWay) {
    test::ensureApplication();
    QImage dot(1, 1, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::white);
    struct Case {
        double tint;
        QPointF offset;
    };
    for (const Case& c : {Case{1.0, {3, 0}}, Case{0.6, {0, -2}}, Case{0.25, {-1, 1}}}) {
        const Shadow shadow{QColor::fromRgbF(0, 0, 0, float(c.tint)), 4, c.offset};  // radius 2 at scale 1
        const QImage shadowed = withShadow(dot, QSizeF(1, 1), 1, shadow);
        const int margin = int(shadowMargin(shadow));
        ASSERT_EQ(shadowed.size(), QSize(2 * margin + 1, 2 * margin + 1));
        const QPoint dotAt(margin, margin), centre = dotAt + c.offset.toPoint();
        EXPECT_EQ(shadowed.pixel(dotAt), qRgba(255, 255, 255, 255));
        for (int y = 0; y < shadowed.height(); ++y)
            for (int x = 0; x < shadowed.width(); ++x) {
                if (QPoint(x, y) == dotAt) continue;
                const int i = std::abs(x - centre.x()), j = std::abs(y - centre.y());
                const double weight = (i <= 4 && j <= 4) ? double((5 - i) * (5 - j)) / 625 : 0;
                const QRgb pixel = shadowed.pixel(x, y);
                EXPECT_NEAR(qAlpha(pixel), 255 * c.tint * weight, 1.0) << x << "," << y;
                EXPECT_EQ(qRed(pixel) | qGreen(pixel) | qBlue(pixel), 0) << x << "," << y;
            }
    }
}

TEST(FenceItemPainting, NamesTakeAtMostTwoLinesCutAtTheEnd) {
    test::ensureApplication();
    QFont font;
    font.setPixelSize(11);
    const double width = 86;
    struct Case {
        QString name;
        int lines;
        bool cut;
    };
    const Case cases[] = {
        {"a.txt", 1, false},
        {"holiday photos of 2026.zip", 2, false},
        {"a very long name that goes on and on well past what two short lines can hold.txt", 2, true},
        {"averyveryveryverylongnamewithoutanyspacesatallthatstillneedscutting.txt", 2, true},
    };
    for (const Case& c : cases) {
        const QStringList lines = textLines(c.name, font, width, 2);
        EXPECT_EQ(lines.size(), c.lines) << c.name.toStdString();
        for (const QString& line : lines) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), width + 0.5);
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.cut) << lines.join('|').toStdString();
        if (!c.cut) {
            EXPECT_EQ(lines.join("").remove(' '), QString(c.name).remove(' '));
        }
    }
}

// One cell with `name` as the delegate paints it on a screen of `scale` pixels per point.
QImage paintedCell(const FenceItemDelegate& delegate, const QString& name, double scale) {
    QStringListModel model({name});
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, model.index(0)));
    QImage canvas(option.rect.size() * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    delegate.paint(&painter, option, model.index(0));
    painter.end();
    return canvas;
}

// A name is kept with the pixels of the screen it is shown on: one made sharper would be scaled
// down at every paint and hold four times the memory on an ordinary screen.
TEST(FenceItemPainting, NamesHaveThePixelsOfTheScreenTheyArePaintedOn) {
    test::ensureApplication();
    const QString name = QStringLiteral("holiday photos of 2026 收纳.zip");
    FenceItemDelegate plain, sharp;
    paintedCell(plain, name, 1);
    paintedCell(sharp, name, 2);
    ASSERT_GT(plain.namesKiB(), 0);
    EXPECT_GE(sharp.namesKiB(), 3 * plain.namesKiB()) << "a scale-2 name has four times the pixels";
    // Two lines of 86 points with a shadow's margin around them, at one pixel per point.
    EXPECT_LT(plain.namesKiB(), 20);
}

// A window moved to a screen of another scale paints its names anew for that screen, exactly as a
// window that was always there.
TEST(FenceItemPainting, NamesAreMadeAnewOnAScreenOfAnotherScale) {
    test::ensureApplication();
    const QString names[] = {QStringLiteral("a.txt"),
                             QStringLiteral("中文名字很长很长很长很长很长很长很长.txt"),
                             QStringLiteral("a very long name that goes on past two lines of text.txt")};
    struct Case {
        double before, after;
    };
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{1, 1.5}}) {
        for (const QString& name : names) {
            FenceItemDelegate moved, always;
            paintedCell(moved, name, c.before);
            EXPECT_EQ(paintedCell(moved, name, c.after), paintedCell(always, name, c.after))
                << c.before << " -> " << c.after << " " << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace zandle
