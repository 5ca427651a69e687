#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "Platform/Windows/WindowSystem.h"

namespace zandle {

// The window of one fence: frameless, translucent, on every workspace, below ordinary windows
// and above the desktop, never in a taskbar, and never focused except while its title is being
// renamed (acceptsKeyboard). The controller fills it and keeps its frame in step.
class FencePanel : public QWidget {
public:
    explicit FencePanel(WindowSystem& windowSystem);

    bool acceptsKeyboard() const { return acceptsKeyboard_; }
    void setAcceptsKeyboard(bool allow);
    // Takes the keyboard, only while acceptsKeyboard is true, remembering who had it.
    void takeKeyboard();
    // Gives the keyboard back to the window that had it before takeKeyboard.
    void returnKeyboard();

    // Moves the panel's top-left to `topLeft` and hands the move that follows to the window
    // manager, anchored so that the point under the pointer stays there; false without one or
    // where the window manager does not move the panels.
    bool startSystemMove(const QPoint& topLeft);

    // Shows the panel (if hidden) and raises it among its peers, without activating it.
    void showRaised();

    // Called when the user starts dragging the panel by its title bar.
    std::function<void()> onRaise;
    // Called on every move and resize of the window.
    std::function<void()> onMovedOrResized;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeNativeWindow();

    WindowSystem& windowSystem_;
    bool acceptsKeyboard_ = false;
    bool hasKeyboard_ = false;
    std::optional<WindowSystem::WindowId> previousActive_;
};

}  // namespace zandle
