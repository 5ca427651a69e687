#include "Platform/EventTap/XcbWindowList.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Platform/DesktopShell/XcbConnection.h"
#include "Platform/EventTap/XSettings.h"

namespace zandle {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

constexpr std::uint32_t maxListed = 8192;

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return {values, values + xcb_get_property_value_length(reply) / 4};
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, std::uint32_t window, std::uint32_t property,
                                      std::uint32_t type, std::uint32_t length = maxListed) {
    return xcb_get_property(c, 0, window, property, type, 0, length);
}

// WM_CLASS holds two NUL-terminated strings: instance, then class.
void readClass(const xcb_get_property_reply_t* reply, std::string& instance, std::string& className) {
    if (!reply || reply->format != 8) return;
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply));
    const std::string both(text, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    const std::size_t end = both.find('\0');
    instance = both.substr(0, end);
    if (end != std::string::npos) {
        const std::string rest = both.substr(end + 1);
        className = rest.substr(0, rest.find('\0'));
    }
}

}  // namespace

XcbWindowList::XcbWindowList(const XcbConnection& connection)
    : connection_(connection),
      stacking_(connection.atom("_NET_CLIENT_LIST_STACKING")),
      active_(connection.atom("_NET_ACTIVE_WINDOW")),
      pid_(connection.atom("_NET_WM_PID")),
      type_(connection.atom("_NET_WM_WINDOW_TYPE")),
      state_(connection.atom("_NET_WM_STATE")),
      below_(connection.atom("_NET_WM_STATE_BELOW")),
      desktop_(connection.atom("_NET_WM_WINDOW_TYPE_DESKTOP")),
      normal_(connection.atom("_NET_WM_WINDOW_TYPE_NORMAL")),
      dialog_(connection.atom("_NET_WM_WINDOW_TYPE_DIALOG")) {}

// Walks up to the root's child: a reparenting window manager puts each client into a frame.
std::uint32_t XcbWindowList::frameOf(std::uint32_t window) {
    xcb_connection_t* c = connection_.get();
    for (int depth = 0; depth < 8; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return 0;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
    return window;
}

std::unordered_map<std::uint32_t, XcbWindowList::Facts> XcbWindowList::readFacts(
    const std::vector<std::uint32_t>& ids) {
    xcb_connection_t* c = connection_.get();
    struct Asked {
        xcb_get_property_cookie_t pid, wmClass, type;
    };
    std::vector<Asked> asked;
    asked.reserve(ids.size());
    for (const std::uint32_t id : ids)
        asked.push_back({askProperty(c, id, pid_, XCB_ATOM_CARDINAL, 1),
                         askProperty(c, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
                         askProperty(c, id, type_, XCB_ATOM_ATOM, 32)});
    std::unordered_map<std::uint32_t, Facts> read;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Facts facts;
        Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, asked[i].pid, nullptr));
        Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, asked[i].wmClass, nullptr));
        Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, asked[i].type, nullptr));
        if (const auto values = cardinals(pid.get()); !values.empty())
            facts.pid = static_cast<std::int32_t>(values[0]);
        readClass(wmClass.get(), facts.instance, facts.className);
        const std::vector<std::uint32_t> types = cardinals(type.get());
        facts.desktopType = std::find(types.begin(), types.end(), desktop_) != types.end();
        // The first type the window names is the one it means; no type at all means NORMAL.
        facts.ordinaryType = types.empty() || types[0] == normal_ || types[0] == dialog_;
        read[ids[i]] = std::move(facts);
    }
    for (const std::uint32_t id : ids) read[id].frame = frameOf(id);
    return read;
}

std::optional<std::vector<TapWindow>> XcbWindowList::windows() {
    xcb_connection_t* c = connection_.get();
    Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, askProperty(c, connection_.root(), stacking_, XCB_ATOM_WINDOW), nullptr));
    if (!list || list->type != XCB_ATOM_WINDOW) return std::nullopt;
    std::vector<std::uint32_t> ids = cardinals(list.get());
    std::reverse(ids.begin(), ids.end());  // the list runs bottom to top

    std::vector<std::uint32_t> unknown;
    for (const std::uint32_t id : ids)
        if (!facts_.count(id)) unknown.push_back(id);
    std::unordered_map<std::uint32_t, Facts> known = readFacts(unknown);
    for (const std::uint32_t id : ids)
        if (auto it = facts_.find(id); it != facts_.end()) known.insert(*it);
    facts_ = known;  // windows no longer listed are forgotten

    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t state;
        xcb_get_geometry_cookie_t frame;
    };
    std::vector<Asked> asked;
    asked.reserve(ids.size());
    for (const std::uint32_t id : ids)
        asked.push_back({xcb_get_window_attributes(c, id), askProperty(c, id, state_, XCB_ATOM_ATOM, 32),
                         xcb_get_geometry(c, facts_[id].frame)});
    std::vector<TapWindow> windows;
    windows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, asked[i].attributes, nullptr));
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, asked[i].state, nullptr));
        Reply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(c, asked[i].frame, nullptr));
        const Facts& facts = facts_[ids[i]];
        if (!frame || facts.frame == 0) {
            facts_.erase(ids[i]);  // a frame that went (a new window manager): look again next time
            continue;
        }
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const std::vector<std::uint32_t> states = cardinals(state.get());
        const bool below = std::find(states.begin(), states.end(), below_) != states.end();
        const double border = 2.0 * frame->border_width;
        windows.push_back(
            {ids[i],
             {double(frame->x), double(frame->y), frame->width + border, frame->height + border},
             facts.pid,
             facts.instance,
             facts.className,
             facts.desktopType,
             facts.ordinaryType && !below});
    }
    return windows;
}

std::optional<ActiveWindow> XcbWindowList::activeWindow() {
    xcb_connection_t* c = connection_.get();
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, askProperty(c, connection_.root(), active_, XCB_ATOM_WINDOW, 1), nullptr));
    const std::vector<std::uint32_t> values = cardinals(reply.get());
    if (values.empty() || values[0] == XCB_WINDOW_NONE || values[0] == connection_.root())
        return std::nullopt;
    const std::uint32_t id = values[0];
    auto it = facts_.find(id);
    if (it == facts_.end()) {
        const auto read = readFacts({id});
        it = read.find(id) != read.end() ? facts_.insert(*read.find(id)).first : facts_.end();
    }
    if (it == facts_.end()) return ActiveWindow{id, 0, {}, {}};
    return ActiveWindow{id, it->second.pid, it->second.instance, it->second.className};
}

std::optional<std::chrono::milliseconds> XcbWindowList::xsettingsDoubleClickTime() {
    xcb_connection_t* c = connection_.get();
    const std::uint32_t selection = connection_.atom("_XSETTINGS_S0");
    const std::uint32_t settings = connection_.atom("_XSETTINGS_SETTINGS");
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, askProperty(c, owner->owner, settings, settings, 1 << 16), nullptr));
    if (!reply || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const std::vector<std::uint8_t> bytes(data, data + xcb_get_property_value_length(reply.get()));
    const std::optional<std::int32_t> time = xsettingsInteger(bytes, "Net/DoubleClickTime");
    if (!time || *time <= 0) return std::nullopt;
    return std::chrono::milliseconds(*time);
}

}  // namespace zandle
