#include "Platform/Windows/WindowSystem.h"

#include <qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>

#include "Platform/Windows/X11WindowSystem.h"

namespace zandle {

void NoWindowSystem::placeForSystemMove(QWidget& window, const QPoint& topLeft) {
    window.move(topLeft);
}

std::unique_ptr<WindowSystem> makeWindowSystem() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (x11->connection()) return std::make_unique<X11WindowSystem>(x11->connection(), 0);
        }
    }
    return std::make_unique<NoWindowSystem>();
}

}  // namespace zandle
