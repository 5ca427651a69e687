/*
 * Tracks whether a compositing manager runs by watching who owns one selection. When XFixes is
 * present and the selection is set, the constructor first agrees on the XFixes version, then
 * subscribes to the selection's owner events on the root window, installs itself as a Qt native
 * event filter, and asks the server once. From then on, nativeEventFilter turns matching events
 * into a SelectionChange, and apply updates the cached flag and signals observers only when the
 * flag flips. Without XFixes, isCompositing asks the server on every call.
 */
#include "Platform/Windows/CompositorWatcher.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QByteArray>
#include <QCoreApplication>
#include <cstdlib>
#include <memory>

#include "Platform/Xcb/XcbReply.h"

namespace zandle {

// Maps the three subscribed XFixes subtypes to changes; any other subtype gives nullopt, and
// nativeEventFilter then drops the event.
std::optional<SelectionChange> selectionChangeFromSubtype(std::uint8_t subtype) {
    switch (subtype) {
        case XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER:
            return SelectionChange::ownerSet;
        case XCB_XFIXES_SELECTION_EVENT_SELECTION_WINDOW_DESTROY:
            return SelectionChange::ownerWindowDestroyed;
        case XCB_XFIXES_SELECTION_EVENT_SELECTION_CLIENT_CLOSE:
            return SelectionChange::ownerClientClosed;
        default:
            return std::nullopt;
    }
}

// For example, ownerSet with a real window gives true; ownerSet with None, ownerWindowDestroyed or
// ownerClientClosed gives false, whatever the owner field holds.
bool compositingAfter(SelectionChange change, std::uint32_t newOwner) {
    // A compositor that dies or closes its window loses the selection with it; one that sets it
    // may also give it up (owner None).
    return change == SelectionChange::ownerSet && newOwner != XCB_WINDOW_NONE;
}

CompositorWatcher::CompositorWatcher(xcb_connection_t* connection, std::uint32_t root,
                                     std::uint32_t selection)
    : connection_(connection), selection_(selection) {
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    // With no selection atom or no XFixes, selectionNotifyType_ stays 0, and isCompositing falls
    // back to askServer.
    if (xfixes && xfixes->present && selection_ != XCB_ATOM_NONE) {
        // A client must say which XFixes version it speaks before its first XFixes request.
        XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            connection_, xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, 0), nullptr));
        // If the version reply fails, nothing is subscribed and the watcher stays in asking mode.
        if (version) {
            // XFixes event codes are numbered from the extension's first_event, which the server
            // assigns per connection.
            selectionNotifyType_ = std::uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
            xcb_xfixes_select_selection_input(connection_, root, selection_,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            // Installed only on success, which is why the destructor tests selectionNotifyType_
            // before removing the filter.
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }
    // Asked after the events were requested, so that no change falls between the two.
    compositing_ = askServer();
}

CompositorWatcher::~CompositorWatcher() {
    // The application object may already be gone when this runs, so it is checked before use.
    if (selectionNotifyType_ != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatcher::askServer() const {
    // No selection means no compositor to ask about, so no request is sent.
    if (selection_ == XCB_ATOM_NONE) return false;
    XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
    // A failed request gives a null reply and counts as not compositing.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool CompositorWatcher::isCompositing() const {
    return selectionNotifyType_ != 0 ? compositing_ : askServer();
}

Subscription CompositorWatcher::observe(std::function<void(bool)> onChange) {
    return changed_.connect(std::move(onChange));
}

bool CompositorWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7f clears the sent-by-SendEvent bit, so synthetic notifications match as
    // well.
    if ((event->response_type & 0x7f) != selectionNotifyType_) return false;
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
    if (notify->selection != selection_) return false;
    if (const auto change = selectionChangeFromSubtype(notify->subtype)) apply(*change, notify->owner);
    return false;  // Qt still sees every event
}

void CompositorWatcher::apply(SelectionChange change, std::uint32_t newOwner) {
    const bool compositing = compositingAfter(change, newOwner);
    // Observers hear only transitions: a new compositor taking the selection while compositing_ is
    // already true emits nothing.
    if (compositing == compositing_) return;
    compositing_ = compositing;
    changed_.emit(compositing);
}

}  // namespace zandle
