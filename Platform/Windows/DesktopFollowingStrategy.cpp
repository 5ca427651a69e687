/*
 * Shared machinery that keeps panels tied to the file manager's desktop window, and the two ways
 * of doing so. The constructor interns the atoms it needs, adds PropertyChange to the root
 * window's event mask, and filters Qt's native events. A change to the root's
 * _NET_CLIENT_LIST_STACKING, or a map of a known panel, calls scheduleFollow. That collapses a
 * burst into one zero-delay timer, whose followNow gathers the live panel ids, builds the stacking
 * list with desktop-type flags, picks the desktop window and calls the virtual follow.
 * DesktopLayerStrategy sends _NET_RESTACK_WINDOW requests; TransientForDesktopStrategy writes
 * WM_TRANSIENT_FOR only where it differs.
 */
#include "Platform/Windows/DesktopFollowingStrategy.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "Platform/Xcb/XcbReply.h"

namespace zandle {
namespace {

// Adds property events of the root window to what this client already selected there.
void listenToRootProperties(xcb_connection_t* c, std::uint32_t root) {
    // Reads this client's current mask first: XCB_CW_EVENT_MASK replaces it, so setting
    // PropertyChange alone would drop events Qt already selected on the root. If the reply fails,
    // the mask starts from 0.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
    std::uint32_t mask = attributes ? attributes->your_event_mask : 0;
    std::free(attributes);
    mask |= XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // Sent now so that property events flow before the first stacking change is needed.
    xcb_flush(c);
}

}  // namespace

DesktopFollowingStrategy::DesktopFollowingStrategy(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection), root_(root), atoms_(connection) {
    atoms_.intern({"_NET_CLIENT_LIST_STACKING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
                   "_NET_RESTACK_WINDOW"});
    listenToRootProperties(connection_, root_);
    // The events arrive on Qt's own connection, so they can only be seen through Qt's native event
    // filter.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DesktopFollowingStrategy::~DesktopFollowingStrategy() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Written before the first map, the only time every window manager reads the type.
void DesktopFollowingStrategy::panelPrepared(QWidget& panel) {
    // Held by QPointer so that destroyed panels drop out in panelIds.
    panels_.emplace_back(&panel);
    // winId() makes Qt create the native window if needed, so the hints exist on it before Qt maps
    // it.
    preparePanel(static_cast<std::uint32_t>(panel.winId()));
    xcb_flush(connection_);
}

bool DesktopFollowingStrategy::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7f also lets synthetic copies of the events through.
    switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            // Other root property changes, and property changes on other windows, are ignored.
            if (property->window == root_ && property->atom == atoms_("_NET_CLIENT_LIST_STACKING"))
                scheduleFollow();
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
            const std::vector<StackedWindowId> panels = panelIds();
            // A window that selects StructureNotify gets its MapNotify with event equal to window;
            // this takes that copy and leaves aside any copy sent to a parent.
            if (map->event == map->window &&
                std::find(panels.begin(), panels.end(), map->window) != panels.end())
                scheduleFollow();
            break;
        }
        default:
            break;
    }
    return false;  // Qt still sees every event
}

// A burst of stacking changes leads to one look at the stacking list.
void DesktopFollowingStrategy::scheduleFollow() {
    // Any number of events handled in one pass of the event loop leads to a single followNow.
    if (followPending_) return;
    followPending_ = true;
    // With this as the context, the call is dropped if the strategy is destroyed first. The zero
    // delay runs it after the events already queued.
    QTimer::singleShot(0, this, [this] {
        // Cleared before following, so events caused by the follow itself can schedule the next
        // one.
        followPending_ = false;
        followNow();
    });
}

void DesktopFollowingStrategy::followNow() {
    const std::vector<StackedWindowId> panels = panelIds();
    // Without a mapped panel, no round trip is made.
    if (panels.empty()) return;
    const std::vector<StackedWindow> stacking = stackingList(panels);
    const std::optional<StackedWindowId> desktop = fileManagerDesktop(stacking, panels);
    // With no desktop window in the list, the panels are left where they are.
    if (!desktop) return;
    follow(stacking, *desktop, panels);
}

void DesktopLayerStrategy::preparePanel(std::uint32_t window) {
    // A one-atom list in replace mode, so the window's type list holds only the desktop type.
    const std::uint32_t desktop = atoms()("_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, atoms()("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &desktop);
}

void DesktopLayerStrategy::follow(const std::vector<StackedWindow>& stacking, StackedWindowId desktop,
                                  const std::vector<StackedWindowId>& panels) {
    // Each step asks the window manager to put step.window directly above step.sibling.
    for (const RestackStep& step : restacksAboveDesktop(stacking, desktop, panels)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = step.window;
        message.type = atoms()("_NET_RESTACK_WINDOW");
        message.data.data32[0] = 2;  // as a pager: the user's own choice, never refused as stealing
        message.data.data32[1] = step.sibling;
        message.data.data32[2] = XCB_STACK_MODE_ABOVE;
        // Window manager requests go to the root with the substructure masks, as EWMH requires;
        // propagate is 0.
        xcb_send_event(connection(), 0, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // One flush for all the restack requests.
    xcb_flush(connection());
}

void TransientForDesktopStrategy::follow(const std::vector<StackedWindow>&, StackedWindowId desktop,
                                         const std::vector<StackedWindowId>& panels) {
    // Every read first, then their replies: one round trip for all the panels.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(panels.size());
    for (StackedWindowId panel : panels)
        cookies.push_back(
            xcb_get_property(connection(), 0, panel, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1));
    bool changed = false;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection(), cookies[i], nullptr));
        // Attached only when the property holds exactly one 32-bit window equal to desktop. After
        // Qt clears it on show, the reply has length 0, so it is written again.
        const bool attached =
            reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) == desktop;
        if (attached) continue;
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, panels[i], XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &desktop);
        changed = true;
    }
    // Flushed only when a property was written.
    if (changed) xcb_flush(connection());
}

// The panels' own types are never asked for: a panel is never the file manager's desktop, and
// as the panels are mapped one after another at launch, asking for all of them again on every map
// would make the work grow with the square of their number.
std::vector<StackedWindow> DesktopFollowingStrategy::stackingList(const std::vector<StackedWindowId>& panels) {
    // EWMH orders this list from bottom to top of the stack; the returned stacking keeps that
    // order.
    const std::vector<std::uint32_t> ids = atoms_.values(root_, atoms_("_NET_CLIENT_LIST_STACKING"));
    const std::uint32_t typeAtom = atoms_("_NET_WM_WINDOW_TYPE");
    const std::uint32_t desktopType = atoms_("_NET_WM_WINDOW_TYPE_DESKTOP");
    // A sorted copy allows binary_search over the panels for each window in the list.
    std::vector<StackedWindowId> sortedPanels = panels;
    std::sort(sortedPanels.begin(), sortedPanels.end());
    // Every type request first, then their replies: one round trip for the whole list.
    std::vector<std::optional<xcb_get_property_cookie_t>> cookies;
    cookies.reserve(ids.size());
    for (std::uint32_t id : ids) {
        // A panel gets an empty placeholder, so cookies stays index-aligned with ids; its
        // isDesktop stays false.
        if (std::binary_search(sortedPanels.begin(), sortedPanels.end(), id))
            cookies.emplace_back();
        else
            cookies.push_back(xcb_get_property(connection_, 0, id, typeAtom, XCB_ATOM_ATOM, 0, 16));
    }
    std::vector<StackedWindow> stacking;
    stacking.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        bool isDesktop = false;
        if (cookies[i]) {
            XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, *cookies[i], nullptr));
            // An absent property gives format 0, and the window counts as not a desktop.
            if (reply && reply->format == 32) {
                const auto* types = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
                // The value length is in bytes; each atom takes 4.
                const int count = xcb_get_property_value_length(reply.get()) / 4;
                isDesktop = std::find(types, types + count, desktopType) != types + count;
            }
        }
        stacking.push_back({ids[i], isDesktop});
    }
    return stacking;
}

std::vector<StackedWindowId> DesktopFollowingStrategy::panelIds() {
    // Drops panels whose widgets were destroyed, so the list does not grow with closed panels.
    panels_.erase(
        std::remove_if(panels_.begin(), panels_.end(), [](const QPointer<QWidget>& p) { return !p; }),
        panels_.end());
    std::vector<StackedWindowId> ids;
    for (const QPointer<QWidget>& panel : panels_)
        if (panel->internalWinId()) ids.push_back(static_cast<StackedWindowId>(panel->internalWinId()));
    return ids;
}

}  // namespace zandle
