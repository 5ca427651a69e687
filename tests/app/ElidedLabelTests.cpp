#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <functional>

#include "Zandle/Widgets/ElidedLabel.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

QFont fontOfPixels(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// The label is measured once per text and font; a change of either after it has been measured
// must show in its size hint and in what it draws.
TEST(ElidedLabel, MeasuresAgainAfterItsTextOrFontChanges) {
    test::ensureApplication();
    struct Case {
        const char* name;
        std::function<void(ElidedLabel&)> change;
    };
    const Case cases[] = {
        {"longer text", [](ElidedLabel& l) { l.setText(QStringLiteral("Fence 1 and a good deal more")); }},
        {"larger font", [](ElidedLabel& l) { l.setFont(fontOfPixels(24)); }},
        {"larger font from the parent", [](ElidedLabel& l) { l.parentWidget()->setFont(fontOfPixels(24)); }},
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.setFont(fontOfPixels(10));
        ElidedLabel label(&parent);
        label.setText(QStringLiteral("Fence 1"));
        const int before = label.sizeHint().width();
        label.resize(label.sizeHint());
        ASSERT_EQ(label.shownText(), QStringLiteral("Fence 1")) << c.name;

        c.change(label);
        const qreal advance = QFontMetricsF(label.font()).horizontalAdvance(label.text());
        EXPECT_EQ(label.sizeHint().width(), int(std::ceil(advance))) << c.name;
        EXPECT_GT(label.sizeHint().width(), before) << c.name;
        // At the old width the text no longer fits and is cut; at the new one it is whole.
        EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << c.name;
        label.resize(label.sizeHint());
        EXPECT_EQ(label.shownText(), label.text()) << c.name;
    }
}

const Shadow titleShadow{QColor::fromRgbF(0, 0, 0, 0.45f), 1, {0, 0.5}};

// What the label draws over a transparent background.
QImage drawn(ElidedLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // no background
    return image;
}

struct ShadowedLabel {
    QWidget parent;
    ElidedLabel label{&parent};
    explicit ShadowedLabel(const QString& text, int width = 0) {
        parent.setFont(fontOfPixels(12));
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label.setPalette(palette);
        label.setShadow(titleShadow);
        label.setText(text);
        label.resize(width ? width : label.sizeHint().width(), label.sizeHint().height());
    }
};

// The shadowed text is kept between paints: after any change it must look exactly as a label
// made with the changed text, size or font from the start.
TEST(ElidedLabel, ShadowedTextIsDrawnAgainAfterWhatItShowsChanges) {
    test::ensureApplication();
    struct Case {
        const char* name;
        std::function<void(ElidedLabel&)> change;
    };
    const Case cases[] = {
        {"new text", [](ElidedLabel& l) { l.setText(QStringLiteral("Photos")); }},
        {"narrower, so the text is cut", [](ElidedLabel& l) { l.resize(l.width() / 2, l.height()); }},
        {"larger font", [](ElidedLabel& l) { l.setFont(fontOfPixels(16)); }},
        {"another colour", [](ElidedLabel& l) {
             QPalette palette = l.palette();
             palette.setColor(QPalette::WindowText, Qt::yellow);
             l.setPalette(palette);
         }},
    };
    for (const Case& c : cases) {
        ShadowedLabel changed(QStringLiteral("Fence 1 jpgq"));
        const QImage before = drawn(changed.label);
        c.change(changed.label);

        ShadowedLabel fresh(QStringLiteral("Fence 1 jpgq"));
        c.change(fresh.label);  // the change made before the first paint
        const QImage after = drawn(changed.label);
        EXPECT_NE(after, before) << c.name;
        EXPECT_EQ(after, drawn(fresh.label)) << c.name;
    }
}

// The shadow falls below the text, inside the label: its darker pixels show under the lowest row
// of the white text, and the plain label has none there.
TEST(ElidedLabel, ShadowFallsBelowTheTextWithinTheLabel) {
    test::ensureApplication();
    ShadowedLabel shadowed(QStringLiteral("jpgq"));
    const QImage image = drawn(shadowed.label);
    int lowestText = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) > 200) lowestText = y;
    ASSERT_GE(lowestText, 0);
    ASSERT_LT(lowestText + 1, image.height()) << "no room below the text";
    int shadowBelow = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, lowestText + 1);
        if (qAlpha(pixel) > 0 && qRed(pixel) < 128) ++shadowBelow;
    }
    EXPECT_GT(shadowBelow, 0);
}

}  // namespace
}  // namespace zandle
