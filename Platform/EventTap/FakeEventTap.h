#pragma once

#include "Platform/EventTap/EventTap.h"

namespace zandle {

// A tap whose windows, active window and clicks are set by the test.
class FakeEventTap final : public EventTap {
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
    std::optional<std::vector<TapWindow>> windowList() override {
        ++windowListCalls;
        return windows;
    }
    std::optional<ActiveWindow> activeWindow() override { return active; }
    std::chrono::milliseconds doubleClickInterval() override { return interval; }

    // A left mouse-down as the system would report it; false when the tap is not running.
    bool click(Point point, double seconds) {
        if (!handler) return false;
        handler(point, seconds);
        return true;
    }

    bool available = true;
    int startCalls = 0;
    int windowListCalls = 0;
    MouseDownHandler handler;
    std::optional<std::vector<TapWindow>> windows = std::vector<TapWindow>{};
    std::optional<ActiveWindow> active;
    std::chrono::milliseconds interval = defaultDoubleClickInterval;
};

}  // namespace zandle
