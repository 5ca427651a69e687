#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "Platform/Windows/ShowDesktopPlan.h"
#include "Platform/Windows/ShowDesktopStrategy.h"
#include "Platform/Windows/XcbAtoms.h"

namespace zandle {

// The part every strategy that ties the panels to the file manager's desktop window shares: it
// follows the window manager's stacking list and the panels' maps through the X events Qt's own
// connection receives (nothing is polled), and after each burst of changes hands the stacking
// list, the file manager's desktop in it and the mapped panels to `follow`.
class DesktopFollowingStrategy : public QObject,
                                 public QAbstractNativeEventFilter,
                                 public ShowDesktopStrategy {
public:
    DesktopFollowingStrategy(xcb_connection_t* connection, std::uint32_t root);
    ~DesktopFollowingStrategy() override;

    void panelPrepared(QWidget& panel) final;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    // Hints of a panel's native window that must be in place before its first map.
    virtual void preparePanel(std::uint32_t window) = 0;
    virtual void follow(const std::vector<StackedWindow>& stacking, StackedWindowId desktop,
                        const std::vector<StackedWindowId>& panels) = 0;

    xcb_connection_t* connection() const { return connection_; }
    std::uint32_t root() const { return root_; }
    XcbAtoms& atoms() { return atoms_; }

private:
    void scheduleFollow();
    void followNow();
    std::vector<StackedWindow> stackingList(const std::vector<StackedWindowId>& panels);
    std::vector<StackedWindowId> panelIds();

    xcb_connection_t* connection_;  // owned by Qt
    std::uint32_t root_;
    bool followPending_ = false;
    XcbAtoms atoms_;
    std::vector<QPointer<QWidget>> panels_;
};

// Makes the panels desktop-type windows, which the window manager leaves on screen when it shows
// the desktop, and keeps them directly above the file manager's desktop window: after every change
// of the stacking list (a click raises that desktop over its peers) and whenever a panel is mapped.
// Ordinary windows stay above the whole desktop layer.
class DesktopLayerStrategy final : public DesktopFollowingStrategy {
public:
    using DesktopFollowingStrategy::DesktopFollowingStrategy;
    // Window managers keep desktop windows where they are: the application moves them.
    bool windowManagerMovesPanels() const override { return false; }

private:
    void preparePanel(std::uint32_t window) override;
    void follow(const std::vector<StackedWindow>& stacking, StackedWindowId desktop,
                const std::vector<StackedWindowId>& panels) override;
};

// Keeps the panels' usual hints and marks each mapped panel as belonging to the file manager's
// desktop window (WM_TRANSIENT_FOR): window managers that leave the desktop and what belongs to it
// on screen while they show the desktop then leave the fences too, and keep them stacked above
// that desktop window. Followed again when the desktop window changes and whenever a panel is
// mapped (Qt clears the property each time it shows a window).
class TransientForDesktopStrategy final : public DesktopFollowingStrategy {
public:
    using DesktopFollowingStrategy::DesktopFollowingStrategy;

private:
    void preparePanel(std::uint32_t) override {}
    void follow(const std::vector<StackedWindow>& stacking, StackedWindowId desktop,
                const std::vector<StackedWindowId>& panels) override;
};

}  // namespace zandle
