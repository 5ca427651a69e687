#include "Platform/DesktopShell/DesktopWindowWatcher.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>

#include "Platform/DesktopShell/XcbConnection.h"

namespace zandle {

namespace {

// Adds property and structure events of the root window to what this client already selected there.
void listenToRoot(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, connection.root()), nullptr);
    std::uint32_t mask = attributes ? attributes->your_event_mask : 0;
    std::free(attributes);
    mask |= XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, connection.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

}  // namespace

DesktopWindowWatcher::DesktopWindowWatcher(const XcbConnection& connection, std::function<void()> onChange)
    : connection_(connection), onChange_(std::move(onChange)) {
    const XcbConnection* listening = &connection_;
    if (connection_.isOwned()) {
        // Replies read on the shared connection would swallow its events; watch on a second one.
        own_ = XcbConnection::openOwn();
        if (!own_) return;
        listening = own_.get();
        notifier_ =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(own_->get()), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readOwnEvents(); });
    } else {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    clientList_ = listening->atom("_NET_CLIENT_LIST");
    root_ = listening->root();
    listenToRoot(*listening);
}

DesktopWindowWatcher::~DesktopWindowWatcher() {
    if (!own_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DesktopWindowWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType == "xcb_generic_event_t") handle(message);
    return false;  // Qt still sees every event
}

void DesktopWindowWatcher::readOwnEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(own_->get())) {
        handle(event);
        std::free(event);
    }
}

void DesktopWindowWatcher::handle(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool relevant = false;
    switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            relevant = property->window == root_ && property->atom == clientList_;
            break;
        }
        case XCB_CREATE_NOTIFY:
            relevant = static_cast<const xcb_create_notify_event_t*>(message)->parent == root_;
            break;
        case XCB_DESTROY_NOTIFY:
            relevant = static_cast<const xcb_destroy_notify_event_t*>(message)->event == root_;
            break;
        case XCB_MAP_NOTIFY:
            relevant = static_cast<const xcb_map_notify_event_t*>(message)->event == root_;
            break;
        case XCB_UNMAP_NOTIFY:
            relevant = static_cast<const xcb_unmap_notify_event_t*>(message)->event == root_;
            break;
        default:
            break;
    }
    if (!relevant || pending_) return;
    // A burst of window changes leads to one look at the desktop windows.
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        onChange_();
    });
}

}  // namespace zandle
