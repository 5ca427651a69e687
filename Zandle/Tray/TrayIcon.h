#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Zandle/Tray/TrayMenuModel.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace zandle {

class DesktopIcons;
class FenceStore;

// The tray icon and its menu, the main way to reach every application-wide action. Most entries
// forward to the callbacks the application sets (an unset one does nothing); the snapshot entries and
// quitting are handled here. Where the desktop has no tray the same menu is offered as the
// "Zandle" submenu of every fence menu.
class TrayIcon : public QObject {
public:
    TrayIcon(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons);
    ~TrayIcon() override;

    std::function<void()> onNewFence;
    std::function<void()> onDrawFence;
    std::function<void()> onNewPortalFence;
    std::function<void()> onToggleClean;
    std::function<void()> onToggleFences;
    std::function<void()> onToggleDesktopIcons;
    std::function<void()> onOpenSettings;
    std::function<void()> onAbout;
    // Runs right before the menu opens (as a tray menu or as a fence menu's submenu).
    std::function<void()> onMenuWillOpen;

    QMenu* menu() const { return menu_.get(); }
    // Whether a tray shows the icon now; without one, fence menus carry the menu.
    bool hasTray() const;

    // Titles, check marks and the snapshot submenu from the current document and desktop icons.
    void refreshMenu();
    // What choosing `entry` does.
    void perform(const TrayMenuEntry& entry);

private:
    void buildMenu();
    void fill(QMenu& menu, const std::vector<TrayMenuEntry>& entries);
    void apply(QAction& action, const TrayMenuEntry& entry);
    void rebuildSnapshotMenu(QMenu& submenu, const TrayMenuState& state);
    void showTrayIcon();
    TrayMenuState currentState() const;

    std::shared_ptr<FenceStore> store_;
    DesktopIcons& desktopIcons_;
    std::unique_ptr<QMenu> menu_;
    std::map<TrayMenuTag, QAction*> tagged_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace zandle
