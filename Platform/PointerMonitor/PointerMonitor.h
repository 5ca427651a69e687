#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

// One on-screen top-level window. Bounds are in the display's coordinates (origin at the top-left
// corner of the X screen, y growing downwards), the window manager's frame included.
struct ListedWindow {
    std::uint32_t id = 0;
    Rect bounds;
    std::int32_t pid = 0;  // 0 when the window does not say
    std::string instance;  // WM_CLASS, both parts
    std::string className;
    bool desktopType = false;  // _NET_WM_WINDOW_TYPE_DESKTOP
    bool ordinary = false;     // an application's NORMAL or DIALOG window, not kept below the others
    bool operator==(const ListedWindow&) const = default;
};

// The window that has the keyboard (_NET_ACTIVE_WINDOW) and whose it is.
struct ActiveWindow {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    std::string instance;
    std::string className;
    bool operator==(const ActiveWindow&) const = default;
};

// Listen-only access to every left mouse-down of the session, and the facts about windows the
// desktop double-click needs. Main thread only.
class PointerMonitor {
public:
    // `point` in the display's coordinates; `seconds` on the server's clock.
    using MouseDownHandler = std::function<void(Point point, double seconds)>;

    virtual ~PointerMonitor() = default;
    // Whether mouse-downs can be watched at all (on X11: the server has XInput 2).
    virtual bool isAvailable() = 0;
    // Starts delivering left mouse-downs; false when that is not possible.
    virtual bool start(MouseDownHandler onMouseDown) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // On-screen windows, front-most first; absent when the list cannot be read.
    virtual std::optional<std::vector<ListedWindow>> windowList() = 0;
    // Absent when no window is active.
    virtual std::optional<ActiveWindow> activeWindow() = 0;
    // The desktop's double-click time, or 400 ms where the desktop sets none.
    virtual std::chrono::milliseconds doubleClickInterval() = 0;
};

inline constexpr std::chrono::milliseconds defaultDoubleClickInterval{400};

// No display: nothing to watch.
class NoPointerMonitor final : public PointerMonitor {
public:
    bool isAvailable() override { return false; }
    bool start(MouseDownHandler) override { return false; }
    void stop() override {}
    bool isRunning() const override { return false; }
    std::optional<std::vector<ListedWindow>> windowList() override { return std::nullopt; }
    std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
    std::chrono::milliseconds doubleClickInterval() override { return defaultDoubleClickInterval; }
};

// The X11 pointer, or the do-nothing one without an X server.
std::unique_ptr<PointerMonitor> makePointerMonitor();

}  // namespace zandle
