#include "Zandle/FencePanel.h"

#include <QWindow>

#include "Platform/Windows/WindowSystem.h"

namespace zandle {

FencePanel::FencePanel(WindowSystem& windowSystem)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMouseTracking(true);
    winId();  // the native window must exist before the hints are written
    windowSystem.prepareDesktopPanel(*this);
}

void FencePanel::setAllowKeyStatus(bool allow) {
    allowKeyStatus_ = allow;
    // Changed on the native window directly: QWidget::setWindowFlags would hide and recreate it.
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, !allow);
}

void FencePanel::makeKeyWindow() {
    if (!allowKeyStatus_) return;
    activateWindow();
}

void FencePanel::resignKeyWindow() {
    if (QWidget* focus = focusWidget()) focus->clearFocus();
}

void FencePanel::orderFront() {
    if (!isVisible()) show();
    raise();
}

void FencePanel::orderOut() {
    hide();
}

void FencePanel::moveEvent(QMoveEvent*) {
    if (onMovedOrResized) onMovedOrResized();
}

void FencePanel::resizeEvent(QResizeEvent*) {
    if (onMovedOrResized) onMovedOrResized();
}

}  // namespace zandle
