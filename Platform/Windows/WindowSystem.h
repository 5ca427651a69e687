#pragma once

#include <memory>

class QWidget;

namespace zandle {

// What the window system must be told about a desktop panel beyond Qt's own window flags, and
// whether translucent windows are composited.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Marks a native but not yet shown window as a desktop panel: on every workspace, sticky,
    // below ordinary windows, never in a taskbar or pager.
    virtual void prepareDesktopPanel(QWidget& window) = 0;
    // Whether a compositing manager runs; without one, translucent pixels show as black.
    virtual bool isCompositing() const = 0;
};

// For platforms without these notions (offscreen, Wayland without X): nothing to add, and the
// toolkit's own translucency is trusted.
class NoWindowSystem final : public WindowSystem {
public:
    void prepareDesktopPanel(QWidget&) override {}
    bool isCompositing() const override { return true; }
};

// The X11 backend when Qt runs on xcb, otherwise the do-nothing one.
std::unique_ptr<WindowSystem> makeWindowSystem();

}  // namespace zandle
