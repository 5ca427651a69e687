#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <memory>

#include "Platform/Windows/IgnoredClientMessages.h"
#include "tests/platform/support/QtTestSupport.h"

namespace zandle {
namespace {

// What the event dispatcher decides for an event from the X connection: true when a filter took it.
bool filteredAway(xcb_generic_event_t& event) {
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

xcb_client_message_event_t clientMessage(std::uint32_t type) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = 0x400001;
    message.type = type;
    return message;
}

TEST(IgnoredClientMessages, DropsOnlyTheListedMessagesAndOnlyWhileItLives) {
    test::ensureApplication();
    constexpr std::uint32_t ignored = 301, other = 302;
    auto filter = std::make_unique<IgnoredClientMessages>(std::vector<std::uint32_t>{ignored, XCB_ATOM_NONE});

    xcb_client_message_event_t listed = clientMessage(ignored);
    EXPECT_TRUE(filteredAway(reinterpret_cast<xcb_generic_event_t&>(listed)));
    listed.response_type |= 0x80;  // sent by another client: still the same message
    EXPECT_TRUE(filteredAway(reinterpret_cast<xcb_generic_event_t&>(listed)));

    xcb_client_message_event_t unlisted = clientMessage(other);
    EXPECT_FALSE(filteredAway(reinterpret_cast<xcb_generic_event_t&>(unlisted)));
    xcb_client_message_event_t none = clientMessage(XCB_ATOM_NONE);
    EXPECT_FALSE(filteredAway(reinterpret_cast<xcb_generic_event_t&>(none)));

    // Another kind of event whose bytes at the same place happen to hold the listed atom.
    xcb_property_notify_event_t property{};
    property.response_type = XCB_PROPERTY_NOTIFY;
    property.atom = ignored;
    property.window = ignored;
    EXPECT_FALSE(filteredAway(reinterpret_cast<xcb_generic_event_t&>(property)));

    filter.reset();
    xcb_client_message_event_t after = clientMessage(ignored);
    EXPECT_FALSE(filteredAway(reinterpret_cast<xcb_generic_event_t&>(after)));
}

}  // namespace
}  // namespace zandle
