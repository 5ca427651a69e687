#include "Zandle/Application.h"

#include "Platform/Autostart/Autostart.h"
#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/DesktopShell/DesktopShellFactory.h"
#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/FileActions/DesktopFileActions.h"
#include "Platform/HotKeys/HotKeyService.h"
#include "Platform/KeyboardGrab/KeyboardGrab.h"
#include "Platform/PointerMonitor/PointerMonitor.h"
#include "Platform/Thumbnails/PlatformThumbnailer.h"
#include "Platform/Windows/QtScreens.h"
#include "Platform/Windows/WindowSystem.h"
#include "Zandle/Prompts.h"
#include "ZandleCore/Desktop/DesktopIcons.h"

namespace zandle {

AppServices makeAppServices(SystemFolders folders) {
    AppServices services;
    services.mainQueue = std::make_shared<QtMainQueue>();
    configurePlatformThumbnailer(services.mainQueue);
    services.folders = std::move(folders);
    // The shell is made before the application that listens to it: it tells it through the signal.
    auto shell = makeDesktopShell([changed = services.desktopFileManagerChanged] { changed->emit(); });
    // The shell lives as long as the application, which ends every collection before it goes; it also
    // names the desktop window the double-click looks for.
    DesktopShell* desktop = shell.get();
    services.desktopIconPositions = [desktop] { return desktop->desktopIconPositions(); };
    services.desktopWindowIdentity = [desktop] { return desktop->desktopWindowIdentity(); };
    services.desktopIcons = std::move(shell);
    services.keyboardGrab = makeKeyboardGrab();
    services.screens = std::make_unique<QtScreens>();
    services.windowSystem = makeWindowSystem();
    services.prompts = std::make_unique<QtPrompts>();
    services.fileActions = makeFileActions();
    services.autostart = makeAutostart();
    services.hotKeys = makeHotKeyService();
    services.pointerMonitor = makePointerMonitor();
    return services;
}

}  // namespace zandle
