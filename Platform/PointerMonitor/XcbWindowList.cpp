/*
 * Reads the on-screen windows and the active window from a connection's root window through EWMH
 * properties, caching per-window facts (pid, WM_CLASS, types, frame) in facts_ so that repeated
 * listings only query windows not seen before. windows() sends each batch of requests before
 * reading any reply, and combines the window manager's stacking list with the root's children to
 * get stacking order and frame bounds. It prunes the cache once it grows. activeWindow reuses and
 * fills the same cache, and xsettingsDoubleClickTime reads the desktop's setting from the
 * XSETTINGS owner.
 */
#include "Platform/PointerMonitor/XcbWindowList.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Platform/Xcb/XcbConnection.h"
#include "Platform/Xcb/XcbReply.h"
#include "Platform/Xcb/XSettings.h"

namespace zandle {

namespace {

// Default read length in 32-bit units, so a stacking list is cut at this many windows.
constexpr std::uint32_t maxListed = 8192;

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply) {
    // Only format-32 values are read; the value length is in bytes, hence the division by 4. A
    // null reply or any other format gives an empty list.
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return {values, values + xcb_get_property_value_length(reply) / 4};
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, std::uint32_t window, std::uint32_t property,
                                      std::uint32_t type, std::uint32_t length = maxListed) {
    // Passes delete as 0, so reading never removes the property.
    return xcb_get_property(c, 0, window, property, type, 0, length);
}

// WM_CLASS holds two NUL-terminated strings: instance, then class.
void readClass(const xcb_get_property_reply_t* reply, std::string& instance, std::string& className) {
    // Example: "xterm\0XTerm\0" gives instance xterm and class XTerm. Without a NUL the whole
    // value is the instance and className is left as it was; a null or non-8-bit reply leaves both
    // untouched.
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

// The atom names are interned in one call, and their order must match the indices the other
// constructor reads.
XcbWindowList::XcbWindowList(const XcbConnection& connection)
    : XcbWindowList(connection,
                    connection.atoms({"_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_WM_PID",
                                      "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_BELOW",
                                      "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_WINDOW_TYPE_DIALOG"})) {}

XcbWindowList::XcbWindowList(const XcbConnection& connection, const std::vector<std::uint32_t>& atoms)
    : connection_(connection),
      stacking_(atoms[0]),
      active_(atoms[1]),
      pid_(atoms[2]),
      type_(atoms[3]),
      state_(atoms[4]),
      below_(atoms[5]),
      desktop_(atoms[6]),
      normal_(atoms[7]),
      dialog_(atoms[8]) {}

// Walks up to the root's child: a reparenting window manager puts each client into a frame.
std::uint32_t XcbWindowList::frameOf(std::uint32_t window) {
    // Returns the ancestor whose parent is the root, looking at most eight levels up; deeper
    // nesting returns the window reached at the eighth step. A failed query gives 0, which
    // windows() treats as no frame.
    xcb_connection_t* c = connection_.get();
    for (int depth = 0; depth < 8; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return 0;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
    return window;
}

// Sends the pid, class and type requests for every id before reading any reply. Frames are looked
// up afterwards, one round trip per level, since each parent must be known before the next query.
// Every id gets an entry, even when its replies fail.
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
        XcbReply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, asked[i].pid, nullptr));
        XcbReply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, asked[i].wmClass, nullptr));
        XcbReply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, asked[i].type, nullptr));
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

// The window manager's clients come from its stacking list; the order on screen, the frames'
// bounds and map states from the root's children, which also hold what no window manager
// manages (menus and tooltips, a desktop mapped before the window manager), so that a click on a
// menu over the desktop is not a click on the desktop.
std::optional<std::vector<ListedWindow>> XcbWindowList::windows() {
    xcb_connection_t* c = connection_.get();
    const auto listCookie = askProperty(c, connection_.root(), stacking_, XCB_ATOM_WINDOW);
    const auto treeCookie = xcb_query_tree(c, connection_.root());
    XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(c, listCookie, nullptr));
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    // The whole list fails when the stacking property is missing or not of type WINDOW, or when
    // the tree query fails.
    if (!list || list->type != XCB_ATOM_WINDOW || !tree) return std::nullopt;
    const std::vector<std::uint32_t> ids = cardinals(list.get());
    const xcb_window_t* childArray = xcb_query_tree_children(tree.get());
    const std::vector<std::uint32_t> children(childArray,
                                              childArray + xcb_query_tree_children_length(tree.get()));

    // Only ids not yet cached are read, so an unchanged desktop costs no property reads for its
    // clients.
    std::vector<std::uint32_t> unknown;
    for (const std::uint32_t id : ids)
        if (!facts_.count(id)) unknown.push_back(id);
    facts_.merge(readFacts(unknown));
    // A client whose frame lookup failed (frame 0) is left out here, so its frame later counts as
    // unmanaged.
    std::unordered_map<std::uint32_t, std::size_t> clientOfFrame;  // frame -> index in ids
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (const std::uint32_t frame = facts_[ids[i]].frame) clientOfFrame[frame] = i;

    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    attributeCookies.reserve(children.size());
    geometryCookies.reserve(children.size());
    // Attribute and geometry requests go out for every child before any reply is read.
    for (const std::uint32_t child : children) {
        attributeCookies.push_back(xcb_get_window_attributes(c, child));
        geometryCookies.push_back(xcb_get_geometry(c, child));
    }
    std::vector<xcb_get_property_cookie_t> stateCookies;
    stateCookies.reserve(ids.size());
    for (const std::uint32_t id : ids) stateCookies.push_back(askProperty(c, id, state_, XCB_ATOM_ATOM, 32));

    struct Shown {
        std::uint32_t child;
        Rect bounds;
    };
    std::vector<Shown> shown;  // viewable root children, bottom to top
    shown.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributeCookies[i], nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookies[i], nullptr));
        // Unmapped, unviewable or failed children are skipped, and input-only windows take no
        // place on screen.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
        // X geometry excludes the border on each side, so a 100×50 window with border 2 covers
        // 104×54.
        const double border = 2.0 * geometry->border_width;
        shown.push_back({children[i],
                         {double(geometry->x), double(geometry->y), geometry->width + border,
                          geometry->height + border}});
    }
    std::vector<bool> below(ids.size(), false);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        XcbReply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, stateCookies[i], nullptr));
        const std::vector<std::uint32_t> states = cardinals(state.get());
        below[i] = std::find(states.begin(), states.end(), below_) != states.end();
    }

    // Root children that are neither a known frame nor already cached are read in one batch.
    std::vector<std::uint32_t> unmanaged;
    for (const Shown& window : shown)
        if (!clientOfFrame.count(window.child) && !facts_.count(window.child))
            unmanaged.push_back(window.child);
    facts_.merge(readFacts(unmanaged));

    // A client whose frame is no longer the root's child (a new window manager) is read again.
    std::vector<bool> framed(ids.size(), false);
    // A frame anywhere among the children, mapped or not, keeps its client cached.
    for (const std::uint32_t child : children)
        if (const auto client = clientOfFrame.find(child); client != clientOfFrame.end())
            framed[client->second] = true;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (!framed[i]) facts_.erase(ids[i]);

    std::vector<ListedWindow> windows;
    windows.reserve(shown.size());
    std::size_t unmanagedShown = 0;
    // Query tree lists children bottom to top, so walking in reverse yields the front-most window
    // first.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const auto client = clientOfFrame.find(it->child);
        const bool managed = client != clientOfFrame.end();
        const std::uint32_t id = managed ? ids[client->second] : it->child;
        const Facts& facts = facts_[id];
        // Counted even when skipped below, so the pruning threshold includes it.
        if (!managed) ++unmanagedShown;
        // Unmanaged windows without a class are the window manager's or compositor's own
        // (a compositor's overlay covers the screen and takes no clicks).
        if (!managed && facts.instance.empty() && facts.className.empty()) continue;
        // What no window manager manages is never an application's ordinary window.
        const bool ordinary = managed && facts.ordinaryType && !below[client->second];
        windows.push_back(
            {id, it->bounds, facts.pid, facts.instance, facts.className, facts.desktopType, ordinary});
    }
    // Forget windows that went, once there are some to forget.
    if (facts_.size() > ids.size() + unmanagedShown + 64) {
        std::unordered_map<std::uint32_t, Facts> live;
        for (const std::uint32_t id : ids) live.insert(facts_.extract(id));
        for (const Shown& window : shown)
            if (auto node = facts_.extract(window.child)) live.insert(std::move(node));
        facts_ = std::move(live);
    }
    return windows;
}

std::optional<ActiveWindow> XcbWindowList::activeWindow() {
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, askProperty(c, connection_.root(), active_, XCB_ATOM_WINDOW, 1), nullptr));
    const std::vector<std::uint32_t> values = cardinals(reply.get());
    // No active window when the property is missing, none, or the root itself.
    if (values.empty() || values[0] == XCB_WINDOW_NONE || values[0] == connection_.root())
        return std::nullopt;
    const std::uint32_t id = values[0];
    auto it = facts_.find(id);
    // An active window not yet cached is read once and added, so later calls reuse it.
    if (it == facts_.end()) {
        const auto read = readFacts({id});
        it = read.find(id) != read.end() ? facts_.insert(*read.find(id)).first : facts_.end();
    }
    if (it == facts_.end()) return ActiveWindow{id, 0, {}, {}};
    return ActiveWindow{id, it->second.pid, it->second.instance, it->second.className};
}

// Reads the settings property of the screen-0 XSETTINGS selection owner, whose type is the
// settings atom itself, up to 65536 32-bit units. Zero or negative times count as unset, so the
// caller falls back to its default.
std::optional<std::chrono::milliseconds> XcbWindowList::xsettingsDoubleClickTime() {
    xcb_connection_t* c = connection_.get();
    const std::vector<std::uint32_t> atoms = connection_.atoms({"_XSETTINGS_S0", "_XSETTINGS_SETTINGS"});
    const std::uint32_t selection = atoms[0], settings = atoms[1];
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, askProperty(c, owner->owner, settings, settings, 1 << 16), nullptr));
    if (!reply || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const std::vector<std::uint8_t> bytes(data, data + xcb_get_property_value_length(reply.get()));
    const std::optional<std::int32_t> time = xsettingsInteger(bytes, "Net/DoubleClickTime");
    if (!time || *time <= 0) return std::nullopt;
    return std::chrono::milliseconds(*time);
}

}  // namespace zandle
