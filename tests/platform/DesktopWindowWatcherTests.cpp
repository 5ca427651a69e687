/*
 * Checks isRelayedConfigure on hand-built configure notifications. It keeps one only when it is
 * reported on the root about a different window, whatever its send-event flag. It rejects the
 * root's own resize, a window told of itself and any event of another type.
 */
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>

#include "Platform/DesktopShell/DesktopWindowWatcher.h"

namespace zandle {
namespace {

constexpr std::uint32_t root = 0x50d, child = 0x400001;

xcb_configure_notify_event_t configure(std::uint32_t event, std::uint32_t window, bool sent = false) {
    xcb_configure_notify_event_t notify{};
    // The high bit of response_type is the X protocol's mark of an event delivered by SendEvent.
    notify.response_type = XCB_CONFIGURE_NOTIFY | (sent ? 0x80 : 0);
    notify.event = event;
    notify.window = window;
    return notify;
}

TEST(RelayedConfigure, KeepsFromQtOnlyTheConfiguresOfTheRootsChildren) {
    struct Case {
        const char* what;
        xcb_configure_notify_event_t event;
        bool relayed;
    };
    const Case cases[] = {
        {"another window moved, told on the root", configure(root, child), true},
        {"the same, sent by another client", configure(root, child, true), true},
        {"the root itself resized: the screens changed", configure(root, root), false},
        {"one of our windows, told on itself", configure(child, child), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isRelayedConfigure(&c.event, root), c.relayed) << c.what;

    // Another kind of event whose bytes at the same places match a relayed configure.
    xcb_configure_notify_event_t map = configure(root, child);
    // Only the type differs from a relayed configure, so the type alone must make this false.
    map.response_type = XCB_MAP_NOTIFY;
    EXPECT_FALSE(isRelayedConfigure(&map, root));
}

}  // namespace
}  // namespace zandle
