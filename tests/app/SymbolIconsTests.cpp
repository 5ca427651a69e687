#include <gtest/gtest.h>

#include <QToolButton>
#include <map>
#include <set>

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
    const QIcon first = symbolIcon("chevron.up", white, 12);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(symbolIcon("chevron.up", white, 12).cacheKey(), first.cacheKey());
    EXPECT_NE(symbolIcon("chevron.up", white, 14).cacheKey(), first.cacheKey());
    EXPECT_NE(symbolIcon("chevron.up", QColor::fromRgbF(1, 1, 1, 0.5f), 12).cacheKey(), first.cacheKey());
    EXPECT_NE(symbolIcon("chevron.down", white, 12).cacheKey(), first.cacheKey());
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
