#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Zandle/Fence/ApplicationActions.h"
#include "ZandleCore/Desktop/DesktopIconCollector.h"
#include "ZandleCore/Model/Fence.h"
#include "ZandleCore/Runtime/Signal.h"
#include "ZandleCore/Store/SystemFolders.h"

class QWidget;

namespace zandle {

class AboutDialog;
class DesktopClickMonitor;
class DesktopIcons;
class FenceDrawController;
class PointerMonitor;
class HotKeyService;
class HotKeyManager;
class FenceManager;
class KeyboardGrab;
class FenceStore;
class Autostart;
class MainQueue;
class Prompts;
class Screens;
class TrayIcon;
class WindowSystem;
class FileActions;

// Everything the application is built from; makeAppServices makes the real ones.
struct AppServices {
    AppServices();
    ~AppServices();
    AppServices(AppServices&&) noexcept;
    AppServices& operator=(AppServices&&) noexcept;

    std::shared_ptr<MainQueue> mainQueue;
    SystemFolders folders;
    std::optional<Path> storeDirectory;  // absent: the store's default directory
    std::unique_ptr<DesktopIcons> desktopIcons;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<WindowSystem> windowSystem;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<FileActions> fileActions;
    std::unique_ptr<Autostart> autostart;  // absent: launching at login is not available
    // Drawing a fence: Escape while the overlay has no keyboard (absent: never seen), and where
    // the desktop file manager placed its icons (absent: no icons are gathered).
    std::unique_ptr<KeyboardGrab> keyboardGrab;
    DesktopIconPositionSource desktopIconPositions;
    std::unique_ptr<HotKeyService> hotKeys;          // absent: no hot keys
    std::unique_ptr<PointerMonitor> pointerMonitor;  // absent: no desktop double-click
    // The desktop file manager's desktop window, as the double-click recognises it; absent: the
    // root window is the desktop.
    std::function<DesktopWindowIdentity()> desktopWindowIdentity;
    // Told when another file manager starts drawing the desktop (for example one that started
    // after Zandle); the application listens, so that the new one gets the icon setting too.
    std::shared_ptr<Signal<>> desktopFileManagerChanged = std::make_shared<Signal<>>();
};

// The one place where the application's platform backends are chosen (PlatformServices.cpp).
AppServices makeAppServices(SystemFolders folders);

// Owns every long-lived object, runs the launch and quit sequences, and turns the user's
// application-wide actions into store operations.
class Application final : public ApplicationActions {
public:
    explicit Application(AppServices services);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void start();
    void shutdown();

    Fence createCollectionFence(const std::string& title);
    void createPortalFenceFlow();
    void makePortal(const Uuid& fenceID) override;
    void toggleCleanDesktop();
    // A fence of exactly `frame` (document coordinates) from a drawn rectangle, shown in front,
    // gathering the desktop icons inside it.
    void createFence(const Rect& frame);
    // Returns at once; the icons are looked up off the main thread and added later.
    void collectDesktopIcons(const Rect& rect, const Uuid& fenceID);
    void toggleRealDesktopIcons();
    void openSettings() override;
    void showAbout();
    QMenu* menuWithoutTray() override;

    FenceStore& store() const { return *store_; }
    FenceManager* manager() const { return manager_.get(); }
    TrayIcon* trayIcon() const { return trayIcon_.get(); }
    QWidget* settingsWindow() const { return settingsWindow_; }
    FenceDrawController& drawController() const { return *drawController_; }
    DesktopClickMonitor& clickMonitor() const { return *clickMonitor_; }

private:
    void seedFirstRunIfNeeded();
    void desktopFileManagerChanged();
    void createTrayIcon();
    void wireActions();
    void beginDrawingFence();
    void registerHotKeys();
    void wireDesktopClickMonitor();
    void finishDrawingIfActive();
    void hideRealDesktopIconsIfSet();
    void observeScreenChanges();
    Fence newFence(const std::string& title, const Rect& frame) const;

    AppServices services_;
    std::shared_ptr<FenceStore> store_;
    std::unique_ptr<FenceManager> manager_;
    std::unique_ptr<TrayIcon> trayIcon_;
    std::unique_ptr<AboutDialog> aboutDialog_;
    QWidget* settingsWindow_ = nullptr;  // deletes itself when closed
    Subscription screenObserver_;
    std::unique_ptr<FenceDrawController> drawController_;
    std::unique_ptr<DesktopIconCollector> iconCollector_;
    std::unique_ptr<HotKeyManager> hotKeys_;
    std::unique_ptr<DesktopClickMonitor> clickMonitor_;
    Subscription settingsCancellable_;
    Subscription fileManagerChanges_;
};

}  // namespace zandle
