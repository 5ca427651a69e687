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

// Makes the panels desktop-type windows, which the window manager leaves on screen when it shows
// the desktop, and keeps them directly above the file manager's desktop window: after every change
// of the window manager's stacking list (a click raises that desktop over its peers) and whenever a
// panel is mapped. Ordinary windows stay above the whole desktop layer. Driven by the X events
// Qt's own connection receives; nothing is polled.
class DesktopLayerStrategy final : public QObject,
                                   public QAbstractNativeEventFilter,
                                   public ShowDesktopStrategy {
public:
    DesktopLayerStrategy(xcb_connection_t* connection, std::uint32_t root);
    ~DesktopLayerStrategy() override;

    void panelPrepared(QWidget& panel) override;
    // Window managers keep desktop windows where they are: the application moves them.
    bool windowManagerMovesPanels() const override { return false; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void scheduleRestack();
    void restack();
    std::vector<StackedWindow> stackingList();
    std::vector<StackedWindowId> panelIds();

    xcb_connection_t* connection_;  // owned by Qt
    std::uint32_t root_;
    bool restackPending_ = false;
    XcbAtoms atoms_;
    std::vector<QPointer<QWidget>> panels_;
};

}  // namespace zandle
