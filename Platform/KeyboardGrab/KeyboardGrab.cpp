/*
 * Picks the keyboard grab for the running Qt platform: the X11 grab on Qt's own xcb connection
 * when the platform is xcb and exposes one, otherwise the do-nothing grab.
 */
#include "Platform/KeyboardGrab/KeyboardGrab.h"

#include <qguiapplication_platform.h>
#include <QGuiApplication>

#include "Platform/KeyboardGrab/X11KeyboardGrab.h"

namespace zandle {

std::unique_ptr<KeyboardGrab> makeKeyboardGrab() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (x11->connection()) return std::make_unique<X11KeyboardGrab>(x11->connection());
        }
    }
    return std::make_unique<NoKeyboardGrab>();
}

}  // namespace zandle
