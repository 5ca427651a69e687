#include "Zandle/Draw/FenceDrawController.h"

#include <QGuiApplication>
#include <QScreen>

#include "Platform/KeyboardGrab/KeyboardGrab.h"
#include "Platform/Windows/ScreenSpace.h"
#include "Platform/Windows/Screens.h"
#include "Platform/Windows/WindowSystem.h"
#include "Zandle/Draw/DrawView.h"

namespace zandle {
namespace {

// The screen as it is now, from under the windows about to cover it.
QPixmap screenBackdrop(const QRect& qtFrame) {
    QScreen* screen = QGuiApplication::screenAt(qtFrame.center());
    if (!screen) return {};
    const QPoint offset = qtFrame.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, offset.x(), offset.y(), qtFrame.width(), qtFrame.height());
}

}  // namespace

Rect screenRectFromOverlay(const Rect& viewRect, Point overlayTopLeft, const Rect& primaryQt) {
    const Rect global{viewRect.x + overlayTopLeft.x, viewRect.y + overlayTopLeft.y, viewRect.width,
                      viewRect.height};
    return documentFromQt(global, primaryQt);
}

FenceDrawController::FenceDrawController(Screens& screens, WindowSystem& windowSystem, KeyboardGrab& keyboard)
    : screens_(screens), windowSystem_(windowSystem), keyboard_(keyboard) {}

FenceDrawController::~FenceDrawController() {
    finish();
}

void FenceDrawController::LaterDeleter::operator()(DrawView* view) const {
    view->detach();
    view->hide();
    view->deleteLater();
}

std::vector<DrawView*> FenceDrawController::overlays() const {
    std::vector<DrawView*> views;
    for (const auto& view : overlays_) views.push_back(view.get());
    return views;
}

void FenceDrawController::begin() {
    if (isActive_) return;
    isActive_ = true;
    const Rect primaryQt = screens_.primaryQtGeometry();
    const bool composited = windowSystem_.isCompositing();
    for (const Rect& frame : screens_.fullFrames()) {
        const QRect qtFrame = toQRect(qtFromDocument(frame, primaryQt));
        auto slot = std::make_shared<DrawView*>(nullptr);
        std::unique_ptr<DrawView, LaterDeleter> view(
            new DrawView(qtFrame, [this, slot](const DrawResult& result) {
                if (*slot) complete(**slot, result);
            }));
        *slot = view.get();
        // Without a compositor a translucent window shows black: it shows the screen instead.
        if (!composited) view->setBackdrop(screenBackdrop(qtFrame));
        view->winId();  // the native window, so its hints are in place before the first map
        windowSystem_.prepareDrawingOverlay(*view);
        view->show();
        view->raise();
        overlays_.push_back(std::move(view));
    }
    // The overlays never take the keyboard, so Escape is taken from whoever has it.
    keyboard_.grabEscape([this] { cancel(); });
}

void FenceDrawController::finish() {
    isActive_ = false;
    overlays_.clear();
    keyboard_.release();
}

void FenceDrawController::cancelIfActive() {
    if (isActive_) cancel();
}

void FenceDrawController::cancel() {
    finish();
    if (onCancel) onCancel();
}

void FenceDrawController::complete(const DrawView& view, const DrawResult& result) {
    if (!result.isDrawn()) {
        cancel();
        return;
    }
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    const Rect drawn = screenRectFromOverlay(result.rect, {double(origin.x()), double(origin.y())},
                                             screens_.primaryQtGeometry());
    finish();
    if (onDraw) onDraw(drawn);
}

}  // namespace zandle
