#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Windows/WindowSystem.h"
#include "Platform/Windows/XcbAtoms.h"

struct xcb_connection_t;

namespace zandle {

class CompositorWatcher;
class IgnoredClientMessages;
class OwnStateWrites;
class ShowDesktopStrategy;

// Desktop-panel hints and compositor detection through Qt's own XCB connection.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem(xcb_connection_t* connection, int screenNumber);
    ~X11WindowSystem() override;

    void prepareDesktopPanel(QWidget& window) override;
    void restoreDesktopPanelHints(QWidget& window) override;
    void prepareDrawingOverlay(QWidget& window) override;
    bool isCompositing() const override;
    Subscription observeCompositing(std::function<void(bool)> onChange) const override;
    std::optional<WindowId> activeWindow() const override;
    void giveActivationTo(std::optional<WindowId> window) override;
    void placeForSystemMove(QWidget& window, const QPoint& topLeft) override;
    bool movesPanels() const override;

private:
    std::uint32_t atom(const std::string& name) const;
    std::uint32_t rootWindow() const;
    // A panel's workspace (all of them) and states, which the window manager drops on a hide.
    void writePanelPlacement(std::uint32_t window);

    xcb_connection_t* connection_;  // owned by Qt
    int screenNumber_;
    mutable XcbAtoms atoms_;
    std::unique_ptr<CompositorWatcher> compositor_;
    std::unique_ptr<IgnoredClientMessages> ignoredMessages_;
    std::unique_ptr<OwnStateWrites> ownStateWrites_;
    std::unique_ptr<ShowDesktopStrategy> showDesktop_;  // made with the first panel
};

}  // namespace zandle
