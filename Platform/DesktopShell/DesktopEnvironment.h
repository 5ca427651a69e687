#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "Platform/DesktopShell/DesktopShell.h"
#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

// The monitors as the X server places them (top-left origin of the root window, y down), the
// primary first. Written on the main thread when screens change, read from any thread.
class MonitorSnapshot {
public:
    void set(std::vector<Rect> monitors) {
        const std::lock_guard lock(mutex_);
        monitors_ = std::move(monitors);
    }
    std::vector<Rect> get() const {
        const std::lock_guard lock(mutex_);
        return monitors_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Rect> monitors_;
};

struct DesktopWindowInfo {
    WindowClassFacts facts;
    std::uint32_t pid = 0;  // _NET_WM_PID, 0 when not set
};

using DesktopWindowsTest = std::function<bool(const std::vector<DesktopWindowInfo>&)>;

// The DESKTOP-type top-level windows that exist right now.
class DesktopWindowSource {
public:
    virtual ~DesktopWindowSource() = default;
    virtual std::vector<DesktopWindowInfo> desktopWindows() = 0;
    // Blocks until `done` holds for the desktop windows or `timeout` has passed, looking again only
    // when the windows may have changed; says whether it held.
    virtual bool waitForDesktopWindows(const DesktopWindowsTest& done, std::chrono::milliseconds timeout) = 0;
};

}  // namespace zandle
