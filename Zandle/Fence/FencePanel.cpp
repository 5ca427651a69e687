#include "Zandle/Fence/FencePanel.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QWindow>

#include "Zandle/Widgets/BundledIcons.h"

namespace zandle {
namespace {

// Panels are never in a taskbar or pager, so a small icon will do. Without one of their own they
// would each carry the application's largest picture, which Qt sends to the X server per window.
std::optional<QIcon> sharedPanelIcon;

const QIcon& panelIcon() {
    if (!sharedPanelIcon) {
        sharedPanelIcon.emplace(QPixmap::fromImage(readBundledPng(QStringLiteral(":/icons/zandle-32.png"))));
        qAddPostRoutine([] { sharedPanelIcon.reset(); });  // pictures must not outlive the application
    }
    return *sharedPanelIcon;
}

}  // namespace

FencePanel::FencePanel(WindowSystem& windowSystem)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      windowSystem_(windowSystem) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Fences are never the active window, and Qt shows tooltips only in the active one otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMouseTracking(true);
    // The window object first (what winId() would do anyway), so that it has the small icon
    // before the native window is made: made without, it would send the application's.
    setAttribute(Qt::WA_NativeWindow);
    setWindowIcon(panelIcon());
}

// Made only now, once the panel has its frame, title and layout: the server then learns them with
// the window instead of as changes, each of which it would report back as an event.
void FencePanel::makeNativeWindow() {
    if (testAttribute(Qt::WA_WState_Created)) return;
    if (QLayout* content = layout()) content->activate();
    winId();  // the native window must exist before the hints are written
    windowSystem_.prepareDesktopPanel(*this);
}

void FencePanel::setAcceptsKeyboard(bool allow) {
    acceptsKeyboard_ = allow;
    // Changed on the native window directly: QWidget::setWindowFlags would hide and recreate it.
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, !allow);
}

void FencePanel::takeKeyboard() {
    if (!acceptsKeyboard_) return;
    if (!hasKeyboard_) {
        previousActive_ = windowSystem_.activeWindow();
        if (previousActive_ == WindowSystem::WindowId(winId())) previousActive_.reset();
        hasKeyboard_ = true;
    }
    activateWindow();
}

void FencePanel::returnKeyboard() {
    if (QWidget* focus = focusWidget()) focus->clearFocus();
    if (!hasKeyboard_) return;
    hasKeyboard_ = false;
    windowSystem_.giveActivationTo(previousActive_);
    previousActive_.reset();
}

bool FencePanel::startSystemMove(const QPoint& topLeft) {
    QWindow* handle = windowHandle();
    if (!handle || !windowSystem_.movesPanels()) return false;
    windowSystem_.placeForSystemMove(*this, topLeft);
    return handle->startSystemMove();
}

void FencePanel::showRaised() {
    if (!isVisible()) {
        // A panel hidden before (the clean desktop, hiding all fences) lost its workspace and
        // states to the window manager: without them again it would come back on one workspace.
        if (testAttribute(Qt::WA_WState_Created)) windowSystem_.restoreDesktopPanelHints(*this);
        makeNativeWindow();
        show();
    }
    raise();
}

void FencePanel::moveEvent(QMoveEvent*) {
    if (onMovedOrResized) onMovedOrResized();
}

void FencePanel::resizeEvent(QResizeEvent*) {
    if (onMovedOrResized) onMovedOrResized();
}

}  // namespace zandle
