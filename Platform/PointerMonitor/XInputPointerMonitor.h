#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "Platform/PointerMonitor/PointerMonitor.h"

class QSocketNotifier;

namespace zandle {

class XcbConnection;
class XcbWindowList;

// Left mouse-downs as XInput 2 raw button events on the root window, read from a connection of
// Zandle's own while running: listen-only, no grab, so every program still gets its clicks.
// Window facts come from `queries` (Qt's connection in the application).
class XInputPointerMonitor final : public QObject, public PointerMonitor {
public:
    explicit XInputPointerMonitor(std::unique_ptr<XcbConnection> queries);
    ~XInputPointerMonitor() override;

    bool isAvailable() override;
    bool start(MouseDownHandler onMouseDown) override;
    void stop() override;
    bool isRunning() const override { return static_cast<bool>(events_); }
    std::optional<std::vector<ListedWindow>> windowList() override;
    std::optional<ActiveWindow> activeWindow() override;
    std::chrono::milliseconds doubleClickInterval() override;

private:
    void readEvents();

    std::unique_ptr<XcbConnection> queries_;
    std::unique_ptr<XcbWindowList> windows_;
    std::unique_ptr<XcbConnection> events_;  // only while running
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint8_t inputOpcode_ = 0;
    MouseDownHandler onMouseDown_;
    std::chrono::milliseconds interval_ = defaultDoubleClickInterval;
};

}  // namespace zandle
