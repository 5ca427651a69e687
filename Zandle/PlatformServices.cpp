#include "Zandle/PlatformServices.h"

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/DesktopShell/DesktopShellFactory.h"
#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/EventTap/EventTap.h"
#include "Platform/HotKeys/HotKeyService.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Thumbnails/PlatformThumbnailer.h"
#include "Platform/Windows/QtScreens.h"
#include "Platform/Windows/WindowSystem.h"
#include "Platform/Workspace/DesktopWorkspace.h"
#include "Zandle/Prompts.h"
#include "ZandleCore/Desktop/DesktopIcons.h"

namespace zandle {

// The icons of whichever desktop file manager draws the desktop (none: nothing to switch).
std::unique_ptr<DesktopIcons> makeDesktopIcons() {
    return makeDesktopShell([] {
        if (AppDelegate* delegate = AppDelegate::current()) delegate->desktopFileManagerChanged();
    });
}

AppServices makeAppServices(SystemFolders folders) {
    AppServices services;
    services.mainQueue = std::make_shared<QtMainQueue>();
    configurePlatformThumbnailer(services.mainQueue);
    services.folders = std::move(folders);
    services.desktopIcons = makeDesktopIcons();
    services.screens = std::make_unique<QtScreens>();
    services.windowSystem = makeWindowSystem();
    services.prompts = std::make_unique<QtPrompts>();
    services.workspace = makeWorkspace();
    services.loginItem = makeLoginItem();
    services.hotKeys = makeHotKeyService();
    services.eventTap = makeEventTap();
    // makeDesktopIcons() builds the desktop shell, which also names the desktop window.
    if (const auto* shell = dynamic_cast<const DesktopShell*>(services.desktopIcons.get()))
        services.desktopWindowIdentity = [shell] { return shell->desktopWindowIdentity(); };
    return services;
}

}  // namespace zandle
