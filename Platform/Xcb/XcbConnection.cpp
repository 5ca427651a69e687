#include "Platform/Xcb/XcbConnection.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

#include "Platform/Xcb/XcbInternAtoms.h"
#include "Platform/Xcb/XcbReply.h"

namespace zandle {

namespace {

xcb_window_t screenRoot(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : 0;
}

}  // namespace

XcbConnection::XcbConnection(xcb_connection_t* connection, std::uint32_t root, bool owned)
    : connection_(connection), root_(root), owned_(owned) {}

XcbConnection::~XcbConnection() {
    if (owned_) xcb_disconnect(connection_);
}

std::unique_ptr<XcbConnection> XcbConnection::open() {
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* connection = x11->connection();
            if (connection) {
                const xcb_window_t root = screenRoot(connection, 0);
                return std::unique_ptr<XcbConnection>(new XcbConnection(connection, root, false));
            }
        }
    }
    return openOwn();
}

std::unique_ptr<XcbConnection> XcbConnection::openOwn() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(
        new XcbConnection(connection, screenRoot(connection, screenNumber), true));
}

std::uint32_t XcbConnection::atom(const std::string& name) const {
    return internAtoms(connection_, {name}).front();
}

std::vector<std::uint32_t> XcbConnection::atoms(const std::vector<std::string>& names) const {
    return internAtoms(connection_, names);
}

}  // namespace zandle
