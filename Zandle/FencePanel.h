#pragma once

#include <functional>

#include <QWidget>

namespace zandle {

class WindowSystem;

// The window of one fence: frameless, translucent, on every workspace, below ordinary windows
// and above the desktop, never in a taskbar, and never focused except while its title is being
// renamed (allowKeyStatus). The controller fills it and keeps its frame in step.
class FencePanel : public QWidget {
public:
    explicit FencePanel(WindowSystem& windowSystem);

    bool allowKeyStatus() const { return allowKeyStatus_; }
    void setAllowKeyStatus(bool allow);
    void makeKeyWindow();  // only takes effect while allowKeyStatus is true
    void resignKeyWindow();

    // Shows the panel (if hidden) and raises it among its peers, without activating it.
    void orderFront();
    void orderOut();

    // Called when the user starts dragging the panel by its title bar.
    std::function<void()> onRaise;
    // Called on every move and resize of the window.
    std::function<void()> onMovedOrResized;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool allowKeyStatus_ = false;
};

}  // namespace zandle
