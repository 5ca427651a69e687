#include "Zandle/FenceDrawController.h"

#include "Platform/KeyboardGrab/KeyboardGrab.h"
#include "Platform/Windows/ScreenSpace.h"
#include "Platform/Windows/Screens.h"
#include "Platform/Windows/WindowSystem.h"
#include "Zandle/DrawView.h"

namespace zandle {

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
    for (const Rect& frame : screens_.fullFrames()) {
        auto slot = std::make_shared<DrawView*>(nullptr);
        std::unique_ptr<DrawView, LaterDeleter> view(
            new DrawView(toQRect(qtFromDocument(frame, primaryQt)), [this, slot](const DrawResult& result) {
                if (*slot) complete(**slot, result);
            }));
        *slot = view.get();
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
