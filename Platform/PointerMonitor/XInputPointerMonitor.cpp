/*
 * Reports left mouse-downs by selecting XInput 2 raw button presses on the root window of a
 * connection opened only while running. Window questions go through an XcbWindowList on the query
 * connection. start checks for the extension, opens the event connection, requires version 2.1 or
 * later there, selects the events and reads the double-click time once. readEvents then drains
 * that connection on each socket notification, and stop drops the notifier before the connection
 * it watches.
 */
#include "Platform/PointerMonitor/XInputPointerMonitor.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QSocketNotifier>
#include <cstdlib>

#include "Platform/Xcb/XcbConnection.h"
#include "Platform/Xcb/XcbReply.h"
#include "Platform/PointerMonitor/XcbWindowList.h"

namespace zandle {

namespace {

constexpr std::uint32_t leftButton = 1;

// Raw events reach root-window listeners whatever grabs are active from XInput 2.1 on.
bool hasXInput2(xcb_connection_t* c) {
    // Asks for 2.2 and accepts any 2.x answer with a minor of at least 1; a server offering only
    // 2.0 fails.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) return false;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    return version && version->major_version == 2 && version->minor_version >= 1;
}

}  // namespace

XInputPointerMonitor::XInputPointerMonitor(std::unique_ptr<XcbConnection> queries)
    : queries_(std::move(queries)), windows_(std::make_unique<XcbWindowList>(*queries_)) {}

XInputPointerMonitor::~XInputPointerMonitor() = default;

// Only whether the server has the extension: a version query on Qt's connection could change
// the version Qt agreed with the server. start() asks on its own connection.
bool XInputPointerMonitor::isAvailable() {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(queries_->get(), &xcb_input_id);
    return extension && extension->present;
}

bool XInputPointerMonitor::start(MouseDownHandler onMouseDown) {
    // Already running: reports success and keeps the old handler, ignoring the new one.
    if (events_) return true;
    if (!isAvailable()) return false;
    std::unique_ptr<XcbConnection> events = XcbConnection::openOwn();
    if (!events || !hasXInput2(events->get())) return false;
    xcb_connection_t* c = events->get();
    // Kept to recognise this extension's generic events in readEvents.
    inputOpcode_ = xcb_get_extension_data(c, &xcb_input_id)->major_opcode;
    // The request takes the mask header followed by one 32-bit mask word, matching the mask length
    // of 1 in the header.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, events->root(), 1, &selection.head)));
    // On failure the new connection is dropped here and the monitor stays stopped.
    if (error) return false;
    // Read once per start; a setting changed later is picked up only by the next start.
    interval_ = windows_->xsettingsDoubleClickTime().value_or(defaultDoubleClickInterval);
    events_ = std::move(events);
    onMouseDown_ = std::move(onMouseDown);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

// Closing the connection ends the selection: nothing is delivered, nothing wakes Zandle.
void XInputPointerMonitor::stop() {
    notifier_.reset();
    events_.reset();
    onMouseDown_ = nullptr;
}

void XInputPointerMonitor::readEvents() {
    // events_ is checked on every round because the handler may call stop(), which destroys the
    // connection mid-loop.
    while (events_) {
        xcb_connection_t* c = events_->get();
        XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(c));
        if (!event) return;
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) continue;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        if (generic->extension != inputOpcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) continue;
        const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
        if (press->detail != leftButton) continue;
        // Raw events carry no position: the pointer is read at once, before it moves on.
        XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, events_->root()), nullptr));
        if (!pointer || !onMouseDown_) continue;
        // X times are milliseconds on the server clock, so a time of 1500 becomes 1.5 seconds.
        onMouseDown_(Point{double(pointer->root_x), double(pointer->root_y)}, press->time / 1000.0);
    }
}

std::optional<std::vector<ListedWindow>> XInputPointerMonitor::windowList() {
    return windows_->windows();
}

std::optional<ActiveWindow> XInputPointerMonitor::activeWindow() {
    return windows_->activeWindow();
}

std::chrono::milliseconds XInputPointerMonitor::doubleClickInterval() {
    return interval_;
}

}  // namespace zandle
