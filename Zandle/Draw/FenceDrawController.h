#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

class DrawView;
class KeyboardGrab;
class Screens;
class WindowSystem;
struct DrawResult;

// A rectangle drawn in an overlay, in the document's screen coordinates: `viewRect` is in the
// overlay's own coordinates (y down), `overlayTopLeft` the overlay's place in Qt's global
// coordinates and `primaryQt` the primary screen's Qt geometry.
Rect screenRectFromOverlay(const Rect& viewRect, Point overlayTopLeft, const Rect& primaryQt);

// "Draw New Fence": covers every screen with an overlay above the fences, lets the user drag out a
// rectangle and reports it (document coordinates) or a cancellation. One drawing at a time.
class FenceDrawController {
public:
    FenceDrawController(Screens& screens, WindowSystem& windowSystem, KeyboardGrab& keyboard);
    ~FenceDrawController();
    FenceDrawController(const FenceDrawController&) = delete;
    FenceDrawController& operator=(const FenceDrawController&) = delete;

    // Starts a drawing on every screen; does nothing while one is in progress.
    void begin();
    // Takes the overlays down and gives Escape back, without calling either callback.
    void finish();
    // Ends a drawing in progress as a cancellation: finish(), then onCancel.
    void cancelIfActive();
    bool isActive() const { return isActive_; }
    std::vector<DrawView*> overlays() const;

    std::function<void(const Rect&)> onDraw;
    std::function<void()> onCancel;

private:
    // Hides an overlay at once and deletes it once the event that ended the drawing is handled.
    struct LaterDeleter {
        void operator()(DrawView* view) const;
    };

    void complete(const DrawView& view, const DrawResult& result);
    void cancel();

    Screens& screens_;
    WindowSystem& windowSystem_;
    KeyboardGrab& keyboard_;
    bool isActive_ = false;
    std::vector<std::unique_ptr<DrawView, LaterDeleter>> overlays_;
};

}  // namespace zandle
