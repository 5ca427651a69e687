#include "Platform/DesktopShell/DesktopWindowWatcher.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Platform/DesktopShell/ForeignWindowChanges.h"
#include "Platform/Xcb/XcbConnection.h"
#include "Platform/Xcb/XcbReply.h"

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

std::vector<std::uint32_t> readClientList(const XcbConnection& connection, std::uint32_t clientList) {
    xcb_connection_t* c = connection.get();
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, connection.root(), clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* windows = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(windows, windows + std::max(count, 0));
}

// The ids of the windows Qt makes: those of Qt's own connection, when that is the one given.
OwnWindowIds ownWindowIds(const XcbConnection& connection) {
    if (connection.isOwned()) return {};
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    return {setup->resource_id_base, setup->resource_id_mask};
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
    // Read after the events were selected, so that no change falls between the two.
    changes_ = std::make_unique<ForeignWindowChanges>(ownWindowIds(connection_), root_,
                                                      readClientList(connection_, clientList_));
}

DesktopWindowWatcher::~DesktopWindowWatcher() {
    if (!own_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DesktopWindowWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    handle(message);
    return isRelayedConfigure(message, root_);
}

bool isRelayedConfigure(const void* message, std::uint32_t root) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
    return configure->event == root && configure->window != root;
}

void DesktopWindowWatcher::readOwnEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(own_->get())) {
        handle(event);
        std::free(event);
    }
}

void DesktopWindowWatcher::handle(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    using Kind = TopLevelEvent::Kind;
    std::optional<TopLevelEvent> change;
    switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == root_ && property->atom == clientList_)
                change = TopLevelEvent{Kind::clientListChanged, 0, 0};
            break;
        }
        case XCB_CREATE_NOTIFY: {
            const auto* created = static_cast<const xcb_create_notify_event_t*>(message);
            if (created->parent == root_) change = TopLevelEvent{Kind::created, created->window, root_};
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (destroyed->event == root_) change = TopLevelEvent{Kind::destroyed, destroyed->window, 0};
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* mapped = static_cast<const xcb_map_notify_event_t*>(message);
            if (mapped->event == root_) change = TopLevelEvent{Kind::mapped, mapped->window, 0};
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmapped = static_cast<const xcb_unmap_notify_event_t*>(message);
            if (unmapped->event == root_) change = TopLevelEvent{Kind::unmapped, unmapped->window, 0};
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // Seen on the root for windows leaving or joining it, and on Qt's windows for their own.
            const auto* reparented = static_cast<const xcb_reparent_notify_event_t*>(message);
            change = TopLevelEvent{Kind::reparented, reparented->window, reparented->parent};
            break;
        }
        default:
            break;
    }
    if (!change || !changes_) return;
    const bool scheduled = changes_->pending();
    changes_->note(*change);
    if (scheduled) return;
    // A burst of window changes leads to one look, and only when another program's windows
    // changed: mapping our own panels never brings or takes a desktop window.
    QTimer::singleShot(0, this, [this] {
        // Read on the main connection: a reply awaited on an event connection would hold back its events.
        if (changes_->settle([this] { return readClientList(connection_, clientList_); })) onChange_();
    });
}

}  // namespace zandle
