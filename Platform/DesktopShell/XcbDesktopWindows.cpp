#include "Platform/DesktopShell/XcbDesktopWindows.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/Xcb/XcbConnection.h"
#include "Platform/Xcb/XcbReply.h"

namespace zandle {

namespace {

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

PropertyReply property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return PropertyReply(xcb_get_property_reply(c, cookie, nullptr));
}

template <typename T>
std::vector<T> values(const PropertyReply& reply, std::uint8_t format) {
    if (!reply || reply->format != format) return {};
    const auto* data = static_cast<const T*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(T));
    return std::vector<T>(data, data + std::max(length, 0));
}

// WM_CLASS holds two NUL-terminated strings: instance, then class.
void readClass(const PropertyReply& reply, WindowClassFacts& facts) {
    if (!reply || reply->format != 8) return;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::string text(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    const std::size_t split = text.find('\0');
    facts.instance = text.substr(0, split);
    if (split == std::string::npos) return;
    const std::string rest = text.substr(split + 1);
    facts.className = rest.substr(0, rest.find('\0'));
}

}  // namespace

XcbDesktopWindows::XcbDesktopWindows(const XcbConnection& connection)
    : XcbDesktopWindows(connection, connection.atoms({"_NET_CLIENT_LIST", "_NET_WM_WINDOW_TYPE",
                                                      "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_PID"})) {}

XcbDesktopWindows::XcbDesktopWindows(const XcbConnection& connection, const std::vector<std::uint32_t>& atoms)
    : connection_(connection),
      clientList_(atoms[0]),
      windowType_(atoms[1]),
      desktopType_(atoms[2]),
      pid_(atoms[3]) {}

std::vector<std::uint32_t> XcbDesktopWindows::topLevelWindows() const {
    // The window manager's clients, and the root's own children: a window manager may leave a
    // desktop window unmanaged, and without one there is no client list at all.
    xcb_connection_t* c = connection_.get();
    const auto clientsCookie =
        xcb_get_property(c, 0, connection_.root(), clientList_, XCB_ATOM_WINDOW, 0, 4096);
    const auto treeCookie = xcb_query_tree(c, connection_.root());
    std::vector<std::uint32_t> windows = values<std::uint32_t>(property(c, clientsCookie), 32);
    const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (std::find(windows.begin(), windows.end(), children[i]) == windows.end())
                windows.push_back(children[i]);
        }
    }
    return windows;
}

std::vector<DesktopWindowInfo> XcbDesktopWindows::desktopWindows() {
    xcb_connection_t* c = connection_.get();
    const std::vector<std::uint32_t> windows = topLevelWindows();
    // Ask for every window's type at once, then read the answers: one round trip, not one per window.
    std::vector<xcb_get_property_cookie_t> typeCookies;
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    typeCookies.reserve(windows.size());
    for (const std::uint32_t window : windows) {
        typeCookies.push_back(xcb_get_property(c, 0, window, windowType_, XCB_ATOM_ATOM, 0, 32));
        attributeCookies.push_back(xcb_get_window_attributes(c, window));
    }

    std::vector<DesktopWindowInfo> result;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::vector<std::uint32_t> types = values<std::uint32_t>(property(c, typeCookies[i]), 32);
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributeCookies[i], nullptr));
        if (std::find(types.begin(), types.end(), desktopType_) == types.end()) continue;
        // A desktop window that is not viewable (on its way out, switched off, or its frame already
        // unmapped by the window manager) shows no icons.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const auto classCookie =
            xcb_get_property(c, 0, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        const auto pidCookie = xcb_get_property(c, 0, windows[i], pid_, XCB_ATOM_CARDINAL, 0, 1);
        DesktopWindowInfo info;
        info.facts.isDesktopType = true;
        readClass(property(c, classCookie), info.facts);
        const std::vector<std::uint32_t> pid = values<std::uint32_t>(property(c, pidCookie), 32);
        info.pid = pid.empty() ? 0 : pid.front();
        result.push_back(std::move(info));
    }
    return result;
}

bool XcbDesktopWindows::waitForDesktopWindows(const DesktopWindowsTest& done,
                                              std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    const std::unique_ptr<XcbConnection> events = XcbConnection::openOwn();
    if (!events) return done(desktopWindows());
    xcb_connection_t* e = events->get();
    // Window maps, unmaps, creations and destructions under the root, and the client list.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(e, events->root(), XCB_CW_EVENT_MASK, &mask);
    // A round trip: the selection holds before the first look, so no change falls in between.
    std::free(xcb_get_input_focus_reply(e, xcb_get_input_focus(e), nullptr));

    while (true) {
        if (done(desktopWindows())) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(e)) return false;
        pollfd descriptor{xcb_get_file_descriptor(e), POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(e)) std::free(event);
    }
}

}  // namespace zandle
