#pragma once

class QMenu;

namespace zandle {

class Uuid;

// What a fence's menu asks of the application it belongs to: the steps that reach past the fence
// and its store (the settings window, the folder chooser, the application's own menu).
class ApplicationActions {
public:
    virtual ~ApplicationActions() = default;

    virtual void openSettings() = 0;
    // Asks for a folder and makes the fence a portal of it.
    virtual void makePortal(const Uuid& fenceID) = 0;
    // The application's own menu where no tray shows it, for the fence menu to offer instead;
    // null while a tray shows it.
    virtual QMenu* menuWithoutTray() = 0;
};

}  // namespace zandle
