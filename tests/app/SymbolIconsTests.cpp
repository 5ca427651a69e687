#include <gtest/gtest.h>

#include <QImage>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Zandle/Fence/FenceManager.h"
#include "Zandle/Fence/FenceView.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "Zandle/Widgets/SymbolIcons.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

TEST(SymbolIcons, EachSymbolIsMadeOncePerColourAndSize) {
    test::ensureApplication();
    const QColor white = QColor::fromRgbF(1, 1, 1, 0.85f);
    const QIcon first = symbolIcon(Symbol::rollUp, white, 12);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(symbolIcon(Symbol::rollUp, white, 12).cacheKey(), first.cacheKey());
    EXPECT_NE(symbolIcon(Symbol::rollUp, white, 14).cacheKey(), first.cacheKey());
    EXPECT_NE(symbolIcon(Symbol::rollUp, QColor::fromRgbF(1, 1, 1, 0.5f), 12).cacheKey(), first.cacheKey());
    EXPECT_NE(symbolIcon(Symbol::rollDown, white, 12).cacheKey(), first.cacheKey());
}

QImage pictureOf(Symbol symbol) {
    return symbolIcon(symbol, Qt::white, 32)
        .pixmap(QSize(32, 32), 1.0)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The width of the topmost row that has anything painted in it.
int topRowWidth(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right >= 0) return right - left + 1;
    }
    return 0;
}

TEST(SymbolIcons, EverySymbolHasAPictureOfItsOwn) {
    test::ensureApplication();
    const Symbol all[] = {Symbol::rollUp, Symbol::rollDown, Symbol::menu,         Symbol::document,
                          Symbol::folder, Symbol::dropHere, Symbol::missingFolder};
    std::vector<QImage> pictures;
    for (const Symbol symbol : all) {
        const QImage picture = pictureOf(symbol);
        EXPECT_GT(topRowWidth(picture), 0) << int(symbol);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_NE(picture, pictures[i]) << int(symbol) << " looks like " << int(all[i]);
        pictures.push_back(picture);
    }
    // The roll-up chevron points up (its top is the narrow apex), the roll-down one down.
    EXPECT_LT(topRowWidth(pictureOf(Symbol::rollUp)), topRowWidth(pictureOf(Symbol::rollDown)));
}

// Two hundred fences show the same three title-bar symbols: one picture each, not one per fence.
TEST(SymbolIcons, FencesShareTheirTitleBarSymbols) {
    test::StoreFixture fx;
    fx.addFence({100, 100, 300, 200}, "One");
    fx.addFence({500, 100, 300, 200}, "Two");
    FenceManager manager(fx.services());
    std::map<QString, std::set<qint64>> keysByTooltip;
    for (const Fence& fence : fx.store->document().fences)
        for (QToolButton* button : manager.controller(fence.id)->view().findChildren<QToolButton*>())
            keysByTooltip[button->toolTip()].insert(button->icon().cacheKey());
    ASSERT_EQ(keysByTooltip.size(), 2u);  // the roll-up button and the fence menu button
    for (const auto& [tooltip, keys] : keysByTooltip) EXPECT_EQ(keys.size(), 1u) << tooltip.toStdString();
}

}  // namespace
}  // namespace zandle
