/*
 * Keeps panels on the desktop layer directly above the file manager's desktop window. The
 * constructor adds PropertyChange to the root's event mask and filters Qt's native events.
 * panelPrepared records each panel and writes the desktop window type before its first map. A
 * change to the root's _NET_CLIENT_LIST_STACKING, or a map of a known panel, schedules one
 * zero-delay restack per burst. The restack reads the stacking list with each window's desktop
 * flag, picks the file manager's desktop and sends the window manager _NET_RESTACK_WINDOW requests
 * for the panels.
 */
#include "Platform/Windows/DesktopLayerStrategy.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace zandle {
namespace {

// Adds property events of the root window to what this client already selected there.
void listenToRootProperties(xcb_connection_t* c, std::uint32_t root) {
    // XCB_CW_EVENT_MASK replaces this client's mask, so the existing mask is read and extended
    // rather than overwritten. A failed reply leaves only PropertyChange.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
    std::uint32_t mask = attributes ? attributes->your_event_mask : 0;
    std::free(attributes);
    mask |= XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

}  // namespace

DesktopLayerStrategy::DesktopLayerStrategy(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection), root_(root), atoms_(connection) {
    listenToRootProperties(connection_, root_);
    // The events come on Qt's connection, so they are seen only through Qt's native event filter.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DesktopLayerStrategy::~DesktopLayerStrategy() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Written before the first map, the only time every window manager reads the type.
void DesktopLayerStrategy::panelPrepared(QWidget& panel) {
    // A QPointer, so a destroyed panel is pruned by panelIds.
    panels_.emplace_back(&panel);
    const std::uint32_t desktop = atoms_("_NET_WM_WINDOW_TYPE_DESKTOP");
    // winId() creates the native window if there is none, so the type is in place before Qt maps
    // it. Replace mode leaves the desktop type as the only type.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<std::uint32_t>(panel.winId()),
                        atoms_("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_flush(connection_);
}

bool DesktopLayerStrategy::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7f clears the SendEvent bit, so synthetic events match too.
    switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == root_ && property->atom == atoms_("_NET_CLIENT_LIST_STACKING"))
                scheduleRestack();
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
            const std::vector<StackedWindowId> panels = panelIds();
            // Keeps only the MapNotify delivered to the window itself, not a copy sent to its
            // parent.
            if (map->event == map->window &&
                std::find(panels.begin(), panels.end(), map->window) != panels.end())
                scheduleRestack();
            break;
        }
        default:
            break;
    }
    return false;  // Qt still sees every event
}

// A burst of stacking changes leads to one look at the stacking list.
void DesktopLayerStrategy::scheduleRestack() {
    // Many events within one pass of the event loop lead to a single restack.
    if (restackPending_) return;
    restackPending_ = true;
    // With this as the context, the timer is dropped if the strategy dies first; clearing the flag
    // before restack lets changes made during it schedule again.
    QTimer::singleShot(0, this, [this] {
        restackPending_ = false;
        restack();
    });
}

void DesktopLayerStrategy::restack() {
    const std::vector<StackedWindowId> panels = panelIds();
    // No mapped panels means no round trips to the server.
    if (panels.empty()) return;
    const std::vector<StackedWindow> stacking = stackingList();
    const std::optional<StackedWindowId> desktop = fileManagerDesktop(stacking, panels);
    if (!desktop) return;
    // Each step places step.window directly above step.sibling through the window manager.
    for (const RestackStep& step : restacksAboveDesktop(stacking, *desktop, panels)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = step.window;
        message.type = atoms_("_NET_RESTACK_WINDOW");
        message.data.data32[0] = 2;  // as a pager: the user's own choice, never refused as stealing
        message.data.data32[1] = step.sibling;
        message.data.data32[2] = XCB_STACK_MODE_ABOVE;
        // EWMH requests are sent to the root with the substructure masks; propagate is 0.
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection_);
}

std::vector<StackedWindow> DesktopLayerStrategy::stackingList() {
    // EWMH lists these windows from bottom to top; that order is kept.
    const std::vector<std::uint32_t> ids = atoms_.values(root_, atoms_("_NET_CLIENT_LIST_STACKING"));
    const std::uint32_t typeAtom = atoms_("_NET_WM_WINDOW_TYPE");
    const std::uint32_t desktopType = atoms_("_NET_WM_WINDOW_TYPE_DESKTOP");
    // Every type request first, then their replies: one round trip for the whole list.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(ids.size());
    for (std::uint32_t id : ids)
        cookies.push_back(xcb_get_property(connection_, 0, id, typeAtom, XCB_ATOM_ATOM, 0, 16));
    std::vector<StackedWindow> stacking;
    stacking.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A null reply (a failed request) is treated as not a desktop, and std::free accepts null.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookies[i], nullptr);
        bool isDesktop = false;
        // An absent property has format 0; the value length is in bytes, 4 per atom.
        if (reply && reply->format == 32) {
            const auto* types = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            isDesktop = std::find(types, types + count, desktopType) != types + count;
        }
        std::free(reply);
        stacking.push_back({ids[i], isDesktop});
    }
    return stacking;
}

std::vector<StackedWindowId> DesktopLayerStrategy::panelIds() {
    panels_.erase(
        std::remove_if(panels_.begin(), panels_.end(), [](const QPointer<QWidget>& p) { return !p; }),
        panels_.end());
    std::vector<StackedWindowId> ids;
    for (const QPointer<QWidget>& panel : panels_)
        if (panel->internalWinId()) ids.push_back(static_cast<StackedWindowId>(panel->internalWinId()));
    return ids;
}

}  // namespace zandle
