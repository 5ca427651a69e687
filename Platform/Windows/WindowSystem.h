#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ZandleCore/Runtime/Signal.h"

class QPoint;
class QWidget;

namespace zandle {

// What the window system must be told about a desktop panel beyond Qt's own window flags, and
// whether translucent windows are composited.
class WindowSystem {
public:
    using WindowId = std::uint64_t;

    virtual ~WindowSystem() = default;
    // Marks a native but not yet shown window as a desktop panel: on every workspace, sticky,
    // below ordinary windows, never in a taskbar or pager.
    virtual void prepareDesktopPanel(QWidget& window) = 0;
    // Writes a prepared panel's workspace and states again before it is shown once more: the
    // window manager drops both when a window is hidden (withdrawn).
    virtual void restoreDesktopPanelHints(QWidget& window) = 0;
    // Marks a native but not yet shown window as the fence-drawing overlay: on every workspace,
    // above the panels and ordinary windows, never in a taskbar or pager.
    virtual void prepareDrawingOverlay(QWidget&) {}
    // Whether a compositing manager runs; without one, translucent pixels show as black.
    virtual bool isCompositing() const = 0;
    // Called on the main thread each time a compositing manager starts or stops; nothing by
    // default, for window systems whose compositing never changes.
    [[nodiscard]] virtual Subscription observeCompositing(std::function<void(bool compositing)>) const {
        return {};
    }
    // The window that has the keyboard now; absent when none has (the desktop) or nobody says.
    virtual std::optional<WindowId> activeWindow() const = 0;
    // Gives the keyboard back to `window`, or with none to nobody (the desktop), as a pager would.
    virtual void giveActivationTo(std::optional<WindowId> window) = 0;
    // Moves the window's top-left to `topLeft` just before the window manager's move starts. Qt
    // anchors that move at the last pointer position it saw, relative to where Qt thinks the
    // window is; so the window manager is asked directly, and Qt learns the new place from it.
    virtual void placeForSystemMove(QWidget& window, const QPoint& topLeft) = 0;
    // Whether the window manager moves the panels when asked to; where it does not (panels that
    // are desktop windows), they are moved by the application itself.
    virtual bool movesPanels() const { return true; }
};

// For platforms without these notions (offscreen, Wayland without X): nothing to add, and the
// toolkit's own translucency is trusted.
class NoWindowSystem final : public WindowSystem {
public:
    void prepareDesktopPanel(QWidget&) override {}
    void restoreDesktopPanelHints(QWidget&) override {}
    bool isCompositing() const override { return true; }
    std::optional<WindowId> activeWindow() const override { return std::nullopt; }
    void giveActivationTo(std::optional<WindowId>) override {}
    void placeForSystemMove(QWidget& window, const QPoint& topLeft) override;
};

// The X11 backend when Qt runs on xcb, otherwise the do-nothing one.
std::unique_ptr<WindowSystem> makeWindowSystem();

}  // namespace zandle
