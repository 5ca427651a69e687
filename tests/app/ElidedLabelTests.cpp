#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QWidget>
#include <cmath>
#include <functional>

#include "Zandle/ElidedLabel.h"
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
TEST(ElidedLabelTest, MeasuresAgainAfterItsTextOrFontChanges) {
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

}  // namespace
}  // namespace zandle
