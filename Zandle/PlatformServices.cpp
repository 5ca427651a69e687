#include "Zandle/PlatformServices.h"

#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/Windows/QtScreens.h"
#include "Platform/Windows/WindowSystem.h"
#include "Zandle/Prompts.h"
#include "ZandleCore/Desktop/DesktopIcons.h"

namespace zandle {

// The desktop file manager's icons cannot be switched yet: nothing is hidden, nothing changes.
std::unique_ptr<DesktopIcons> makeDesktopIcons() {
    return std::make_unique<NoDesktopIcons>();
}

AppServices makeAppServices(SystemFolders folders) {
    AppServices services;
    services.mainQueue = std::make_shared<QtMainQueue>();
    services.folders = std::move(folders);
    services.desktopIcons = makeDesktopIcons();
    services.screens = std::make_unique<QtScreens>();
    services.windowSystem = makeWindowSystem();
    services.prompts = std::make_unique<QtPrompts>();
    return services;
}

}  // namespace zandle
