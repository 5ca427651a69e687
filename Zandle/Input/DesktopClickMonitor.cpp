/*
 * Connects the pointer monitor to the double-click decisions. Each mouse-down is posted to the
 * main queue and classified against the current window list. A recognised double-click records the
 * ordinary windows and the active window, then posts a delayed confirmation that compares them
 * again before calling onCleanToggle. Queued tasks reach the monitor through self_, a shared
 * pointer to this, which the destructor clears so that tasks already queued do nothing.
 */
#include "Zandle/Input/DesktopClickMonitor.h"

#include "Platform/Windows/ScreenSpace.h"
#include "Platform/Windows/Screens.h"
#include "ZandleCore/Runtime/Diagnostics.h"

namespace zandle {

using namespace desktopclick;

DesktopClickMonitor::DesktopClickMonitor(PointerMonitor& pointer, const Screens& screens,
                                         std::shared_ptr<MainQueue> mainQueue, IdentitySource desktopIdentity,
                                         std::int32_t ownPid)
    : pointer_(pointer),
      screens_(screens),
      mainQueue_(std::move(mainQueue)),
      desktopIdentity_(std::move(desktopIdentity)),
      ownPid_(ownPid),
      self_(std::make_shared<DesktopClickMonitor*>(this)) {}

DesktopClickMonitor::~DesktopClickMonitor() {
    // Stopping first keeps the pointer monitor from posting more clicks. Clearing *self_
    // afterwards turns tasks still in the queue into no-ops.
    stop();
    *self_ = nullptr;
}

void DesktopClickMonitor::start() {
    if (pointer_.isRunning()) return;
    std::weak_ptr<DesktopClickMonitor*> weak = self_;
    // The pointer monitor only hands the click on, so that it never waits for the window list.
    const bool started = pointer_.start([queue = mainQueue_, weak](Point point, double seconds) {
        queue->post([weak, point, seconds] {
            if (const auto self = weak.lock(); self && *self) (*self)->handleMouseDown(point, seconds);
        });
    });
    diagnose(started ? "desktop double-click monitor active"
                     : "XInput 2 is not available: the desktop double-click is off");
}

void DesktopClickMonitor::stop() {
    pendingConfirm_.cancel();
    if (pointer_.isRunning()) pointer_.stop();
}

bool DesktopClickMonitor::isRunning() const {
    return pointer_.isRunning();
}

void DesktopClickMonitor::handleMouseDown(Point point, double seconds) {
    // The system's double-click interval is read on every click, so a change to it applies at
    // once.
    const double interval = std::chrono::duration<double>(pointer_.doubleClickInterval()).count();
    const Pairing pairing = pairClick(lastClick_, {seconds, point}, isEmptyDesktopPoint(point), interval);
    // This stores the click itself, or nothing after a double-click or a click off the desktop.
    lastClick_ = pairing.lastClick;
    switch (pairing.step) {
        case ClickStep::notOnDesktop:
            // A click off the desktop cancels a waiting confirmation, so clicking into a window
            // within 0.42 s of a double-click prevents the toggle.
            pendingConfirm_.cancel();
            return;
        case ClickStep::doubleClick:
            scheduleConfirmation();
            return;
        case ClickStep::remembered:
            return;
    }
}

bool DesktopClickMonitor::isEmptyDesktopPoint(Point point) {
    const std::optional<std::vector<ListedWindow>> windows = pointer_.windowList();
    // Without a window list no point counts as desktop, so no click can pair.
    if (!windows) return false;
    return desktopclick::isEmptyDesktopPoint(point, *windows, screenFrames(), ownPid_, desktopIdentity_());
}

std::vector<Rect> DesktopClickMonitor::screenFrames() const {
    std::vector<Rect> frames;
    const Rect primary = screens_.primaryQtGeometry();
    // Frames are converted from document to Qt coordinates, relative to the primary screen, so
    // they can be compared with the window bounds.
    for (const Rect& frame : screens_.fullFrames()) frames.push_back(qtFromDocument(frame, primary));
    return frames;
}

std::set<std::uint32_t> DesktopClickMonitor::normalWindowIDs() {
    const std::optional<std::vector<ListedWindow>> windows = pointer_.windowList();
    // With no window list this returns an empty set. As the baseline, that makes every later
    // window count as new; as the later set, it passes the inclusion test.
    return windows ? ordinaryWindowIds(*windows) : std::set<std::uint32_t>{};
}

void DesktopClickMonitor::scheduleConfirmation() {
    // A new double-click replaces a pending confirmation instead of adding a second one.
    pendingConfirm_.cancel();
    newWindowBaseline_ = normalWindowIDs();
    activeAtDoubleClick_ = pointer_.activeWindow();
    std::weak_ptr<DesktopClickMonitor*> weak = self_;
    pendingConfirm_ = mainQueue_->postAfter(confirmationDelay, [weak] {
        if (const auto self = weak.lock(); self && *self) (*self)->confirmToggle();
    });
}

void DesktopClickMonitor::confirmToggle() {
    const bool toggle = confirmsToggle(newWindowBaseline_, normalWindowIDs(), activeAtDoubleClick_,
                                       pointer_.activeWindow(), desktopIdentity_());
    // onCleanToggle may be unset; then a confirmed double-click does nothing.
    if (toggle && onCleanToggle) onCleanToggle();
}

}  // namespace zandle
