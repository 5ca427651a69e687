#include "Platform/Windows/X11WindowSystem.h"

#include <xcb/xcb.h>

#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zandle {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

}  // namespace

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), screenNumber_(screenNumber) {}

std::uint32_t X11WindowSystem::atom(const std::string& name) const {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    if (!reply) return XCB_ATOM_NONE;
    atoms_[name] = reply->atom;
    return reply->atom;
}

// Written before the first map: window managers read these when they manage the window, and Qt
// keeps the _NET_WM_STATE atoms it does not manage itself when it maps the window.
void X11WindowSystem::prepareDesktopPanel(QWidget& window) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &allDesktops);
    const std::vector<std::uint32_t> states = {atom("_NET_WM_STATE_BELOW"), atom("_NET_WM_STATE_STICKY"),
                                               atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                               atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    const std::uint32_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &normal);
    xcb_flush(connection_);
}

bool X11WindowSystem::isCompositing() const {
    const std::uint32_t selection = atom("_NET_WM_CM_S" + std::to_string(screenNumber_));
    if (selection == XCB_ATOM_NONE) return false;
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

}  // namespace zandle
