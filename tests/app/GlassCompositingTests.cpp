#include <gtest/gtest.h>
#include <xcb/xfixes.h>

#include <QEvent>
#include <QImage>
#include <QWidget>

#include "Platform/Windows/CompositorWatcher.h"
#include "Zandle/Widgets/GlassLayer.h"
#include "Platform/Windows/WindowSystem.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/app/support/FakeWindowSystem.h"

namespace zandle {
namespace {

TEST(CompositorSelection, ACompositorRunsWhileItsSelectionHasAnOwner) {
    struct Case {
        std::uint8_t subtype;
        std::uint32_t owner;
        std::optional<bool> compositing;  // absent: the event is not one we know
    };
    const Case cases[] = {
        {XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER, 0x400001, true},          // a compositor starts
        {XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER, XCB_WINDOW_NONE, false},  // gives it up
        {XCB_XFIXES_SELECTION_EVENT_SELECTION_WINDOW_DESTROY, 0x400001, false},    // its window goes
        {XCB_XFIXES_SELECTION_EVENT_SELECTION_CLIENT_CLOSE, 0x400001, false},      // it exits or dies
        {7, 0x400001, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SelectionChange> change = selectionChangeFromSubtype(c.subtype);
        ASSERT_EQ(change.has_value(), c.compositing.has_value()) << int(c.subtype);
        if (change) {
            EXPECT_EQ(compositingAfter(*change, c.owner), *c.compositing) << int(c.subtype);
        }
    }
}

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Nothing else repaints a fence when a compositor starts (its windows are not exposed again):
// the glass must, or it stays opaque, or shows black corners once the compositor stops.
TEST(GlassLayer, PaintsAgainWhenACompositorStartsOrStops) {
    test::ensureApplication();
    test::FakeWindowSystem windowSystem;
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(120, 80);
    auto* glass = new GlassLayer(windowSystem, &window);
    glass->resize(window.size());
    PaintCounter counter;
    glass->installEventFilter(&counter);
    window.show();
    ASSERT_TRUE(test::runEventsUntil([&] { return counter.paints > 0; }));
    const auto cornerAlpha = [&] { return qAlpha(glass->grab().toImage().pixel(0, 0)); };
    EXPECT_EQ(cornerAlpha(), 0);  // rounded: the corner shows what lies behind

    for (const bool on : {false, true}) {
        test::drainEvents();
        const int before = counter.paints;
        windowSystem.setCompositing(on);
        EXPECT_TRUE(test::runEventsUntil([&] { return counter.paints > before; })) << on;
        EXPECT_EQ(cornerAlpha(), on ? 0 : 255) << on;  // without a compositor: opaque, never black
    }
}

}  // namespace
}  // namespace zandle
