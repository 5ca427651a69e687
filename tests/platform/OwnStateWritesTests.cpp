/*
 * Checks the event filter that swallows the property notification caused by the program's own
 * write of one watched atom on one window. The test builds notifications by hand and passes them
 * through the application's native event filters. The dispatcher's result tells whether a filter
 * consumed each one. The filter has to exist before wrote() records a write, and it stops acting
 * once it is destroyed.
 */
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <memory>
#include <string>

#include "Platform/Windows/OwnStateWrites.h"
#include "tests/platform/support/QtTestSupport.h"

namespace zandle {
namespace {

constexpr std::uint32_t stateAtom = 401, otherAtom = 402;
constexpr std::uint32_t panel = 0x400001, otherWindow = 0x400002;

// The event is taken by value, so each call filters its own copy; true means an installed native
// filter consumed it.
bool filteredAway(xcb_property_notify_event_t event) {
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

xcb_property_notify_event_t notify(std::uint32_t window, std::uint32_t atom, std::uint16_t sequence) {
    xcb_property_notify_event_t event{};
    event.response_type = XCB_PROPERTY_NOTIFY;
    event.sequence = sequence;
    event.window = window;
    event.atom = atom;
    event.state = XCB_PROPERTY_NEW_VALUE;
    return event;
}

// Only the notification of the write itself goes: the window manager's later changes, other
// windows and properties must still reach Qt.
TEST(OwnStateWrites, DropsOnlyTheNotificationOfTheWriteItself) {
    test::ensureApplication();
    // Only the low 16 bits of the request number reach an event's sequence field, so the write
    // numbered 0x12345 matches events whose sequence is 0x2345.
    constexpr unsigned int written = 0x12345;  // events carry 0x2345
    const auto same = notify(panel, stateAtom, 0x2345);
    auto sent = same;
    // The high bit of the response type marks an event that was delivered through SendEvent rather
    // than by the server.
    sent.response_type |= 0x80;
    auto deleted = same;
    deleted.state = XCB_PROPERTY_DELETE;
    const struct {
        std::string what;
        xcb_property_notify_event_t event;
    } kept[] = {
        {"a later request's", notify(panel, stateAtom, 0x2346)},
        {"another window's", notify(otherWindow, stateAtom, 0x2345)},
        {"another property's", notify(panel, otherAtom, 0x2345)},
        {"a deletion", deleted},
        {"one sent by another client", sent},
    };
    auto filter = std::make_unique<OwnStateWrites>(stateAtom);
    filter->wrote(panel, written);
    for (const auto& c : kept) EXPECT_FALSE(filteredAway(c.event)) << c.what;
    // The matching notification is consumed exactly once, so the assertion after it expects the
    // same event to pass.
    EXPECT_TRUE(filteredAway(same));
    EXPECT_FALSE(filteredAway(same)) << "dropped once: a later change with the same number is news";

    // A write recorded just before destruction must not outlive the filter, so its notification,
    // sequence 0x2346, passes.
    filter->wrote(panel, written + 1);
    filter.reset();
    EXPECT_FALSE(filteredAway(notify(panel, stateAtom, 0x2346))) << "nothing is dropped once the filter is gone";
}

}  // namespace
}  // namespace zandle
