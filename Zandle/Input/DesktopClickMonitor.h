#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/PointerMonitor/PointerMonitor.h"
#include "Zandle/Input/DesktopClickDecisions.h"
#include "ZandleCore/Runtime/MainQueue.h"

namespace zandle {

class Screens;

// Watches every left mouse-down of the session and calls `onCleanToggle` for a double-click on
// an empty part of the desktop that, 0.42 s later, has opened nothing: no new ordinary window and
// no other application brought to the front. Main thread only.
class DesktopClickMonitor {
public:
    using IdentitySource = std::function<DesktopWindowIdentity()>;

    DesktopClickMonitor(PointerMonitor& pointer, const Screens& screens, std::shared_ptr<MainQueue> mainQueue,
                        IdentitySource desktopIdentity, std::int32_t ownPid);
    ~DesktopClickMonitor();
    DesktopClickMonitor(const DesktopClickMonitor&) = delete;
    DesktopClickMonitor& operator=(const DesktopClickMonitor&) = delete;

    // Idempotent; logs whether watching began.
    void start();
    // Stops watching and cancels a pending confirmation.
    void stop();
    bool isRunning() const;

    std::function<void()> onCleanToggle;

private:
    void handleMouseDown(Point point, double seconds);
    bool isEmptyDesktopPoint(Point point);
    void scheduleConfirmation();
    void confirmToggle();
    std::set<std::uint32_t> normalWindowIDs();
    std::vector<Rect> screenFrames() const;

    PointerMonitor& pointer_;
    const Screens& screens_;
    std::shared_ptr<MainQueue> mainQueue_;
    IdentitySource desktopIdentity_;
    std::int32_t ownPid_;
    std::optional<desktopclick::Click> lastClick_;
    TaskHandle pendingConfirm_;
    std::set<std::uint32_t> newWindowBaseline_;
    std::optional<ActiveWindow> activeAtDoubleClick_;
    std::shared_ptr<DesktopClickMonitor*> self_;  // tasks queued by the monitor hold it weakly
};

}  // namespace zandle
