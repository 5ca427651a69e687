#pragma once

#include "Platform/PointerMonitor/PointerMonitor.h"

namespace zandle {

// A pointer whose windows, active window and clicks are set by the test.
class FakePointerMonitor final : public PointerMonitor {
public:
    bool isAvailable() override { return available; }
    bool start(MouseDownHandler onMouseDown) override {
        ++startCalls;
        if (!available) return false;
        handler = std::move(onMouseDown);
        return true;
    }
    void stop() override { handler = nullptr; }
    bool isRunning() const override { return static_cast<bool>(handler); }
    std::optional<std::vector<ListedWindow>> windowList() override {
        ++windowListCalls;
        return windows;
    }
    std::optional<ActiveWindow> activeWindow() override { return active; }
    std::chrono::milliseconds doubleClickInterval() override { return interval; }

    // A left mouse-down as the system would report it; false when the pointer is not running.
    bool click(Point point, double seconds) {
        if (!handler) return false;
        handler(point, seconds);
        return true;
    }

    bool available = true;
    int startCalls = 0;
    int windowListCalls = 0;
    MouseDownHandler handler;
    std::optional<std::vector<ListedWindow>> windows = std::vector<ListedWindow>{};
    std::optional<ActiveWindow> active;
    std::chrono::milliseconds interval = defaultDoubleClickInterval;
};

}  // namespace zandle
