#pragma once

#include <cstdint>
#include <memory>

class QWidget;
struct xcb_connection_t;

namespace zandle {

// Keeps the desktop panels on screen, and stacked between the file manager's desktop and
// ordinary windows, while the window manager shows the desktop. One strategy per kind of window
// manager; which one runs is decided once, from the window manager found at start-up.
class ShowDesktopStrategy {
public:
    virtual ~ShowDesktopStrategy() = default;
    // Called once the panel's native window exists and its usual hints are written, before it is
    // first shown. The panel is followed until it is destroyed.
    virtual void panelPrepared(QWidget& panel) = 0;
    // False where the strategy made the panels windows the window manager will not move.
    virtual bool windowManagerMovesPanels() const { return true; }
};

// For window managers that leave the panels alone (or where nothing known helps): today's hints.
class UnchangedShowDesktopStrategy final : public ShowDesktopStrategy {
public:
    void panelPrepared(QWidget&) override {}
};

// Asks the window manager on `connection` (Qt's own) who it is and picks the strategy for it.
std::unique_ptr<ShowDesktopStrategy> makeShowDesktopStrategy(xcb_connection_t* connection,
                                                             std::uint32_t root);

}  // namespace zandle
