#include "Platform/Windows/X11WindowSystem.h"

#include <xcb/xcb.h>

#include <QPoint>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Windows/CompositorWatcher.h"
#include "Platform/Windows/IgnoredClientMessages.h"
#include "Platform/Windows/OwnStateWrites.h"
#include "Platform/Windows/ShowDesktopStrategy.h"
#include "Platform/Xcb/XcbReply.h"

namespace zandle {
namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

}  // namespace

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), screenNumber_(screenNumber), atoms_(connection) {
    const std::string compositorSelection = "_NET_WM_CM_S" + std::to_string(screenNumber_);
    // Everything the panels and the drawing overlay write, in one round trip for all.
    atoms_.intern({compositorSelection, "_KDE_WM_CHANGE_STATE", "_NET_WM_DESKTOP", "_NET_WM_STATE",
                   "_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                   "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_WINDOW_TYPE",
                   "_NET_WM_WINDOW_TYPE_NORMAL"});
    compositor_ = std::make_unique<CompositorWatcher>(connection_, rootWindow(), atom(compositorSelection));
    ignoredMessages_ =
        std::make_unique<IgnoredClientMessages>(std::vector<std::uint32_t>{atom("_KDE_WM_CHANGE_STATE")});
    ownStateWrites_ = std::make_unique<OwnStateWrites>(atom("_NET_WM_STATE"));
}

X11WindowSystem::~X11WindowSystem() = default;

std::uint32_t X11WindowSystem::atom(const std::string& name) const {
    return atoms_(name);
}

// Written before the first map: window managers read these when they manage the window, and Qt
// keeps the _NET_WM_STATE atoms it does not manage itself when it maps the window.
void X11WindowSystem::writePanelPlacement(std::uint32_t window) {
    const auto id = static_cast<xcb_window_t>(window);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &allDesktops);
    const std::vector<std::uint32_t> states = {atom("_NET_WM_STATE_BELOW"), atom("_NET_WM_STATE_STICKY"),
                                               atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                               atom("_NET_WM_STATE_SKIP_PAGER")};
    const xcb_void_cookie_t written =
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    ownStateWrites_->wrote(id, written.sequence);
}

void X11WindowSystem::restoreDesktopPanelHints(QWidget& window) {
    writePanelPlacement(static_cast<std::uint32_t>(window.winId()));
    xcb_flush(connection_);
}

void X11WindowSystem::prepareDesktopPanel(QWidget& window) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    writePanelPlacement(id);
    const std::uint32_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &normal);
    // Asked only now: the window manager may start after Zandle, but before the first fence.
    if (!showDesktop_) showDesktop_ = makeShowDesktopStrategy(connection_, rootWindow());
    showDesktop_->panelPrepared(window);
    xcb_flush(connection_);
}

void X11WindowSystem::prepareDrawingOverlay(QWidget& window) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &allDesktops);
    const std::vector<std::uint32_t> states = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                               atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                               atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection_);
}

std::uint32_t X11WindowSystem::rootWindow() const {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber_ && it.rem > 1; ++i) xcb_screen_next(&it);
    return it.data ? it.data->root : std::uint32_t(XCB_WINDOW_NONE);
}

std::optional<WindowSystem::WindowId> X11WindowSystem::activeWindow() const {
    const auto cookie =
        xcb_get_property(connection_, 0, rootWindow(), atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    const auto window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (window == XCB_WINDOW_NONE) return std::nullopt;
    return window;
}

// Source indication 2 (a pager): window managers honour it as the user's own choice, where a
// request from an application may be refused as focus stealing.
void X11WindowSystem::giveActivationTo(std::optional<WindowId> window) {
    if (!window) {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        xcb_flush(connection_);
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(*window);
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection_, 0, rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void X11WindowSystem::placeForSystemMove(QWidget& window, const QPoint& topLeft) {
    const double scale = window.devicePixelRatioF();
    const std::uint32_t position[] = {static_cast<std::uint32_t>(std::lround(topLeft.x() * scale)),
                                      static_cast<std::uint32_t>(std::lround(topLeft.y() * scale))};
    xcb_configure_window(connection_, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection_);
}

bool X11WindowSystem::movesPanels() const {
    return !showDesktop_ || showDesktop_->windowManagerMovesPanels();
}

// Followed through events: painting asks this on every frame.
bool X11WindowSystem::isCompositing() const {
    return compositor_->isCompositing();
}

Subscription X11WindowSystem::observeCompositing(std::function<void(bool)> onChange) const {
    return compositor_->observe(std::move(onChange));
}

}  // namespace zandle
