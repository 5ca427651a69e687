#include "Platform/LoginItem/LoginItem.h"

#include <filesystem>
#include <system_error>

#include "Platform/LoginItem/XdgAutostartLoginItem.h"

namespace zandle {

bool switchLaunchAtLogin(LoginItem& item, bool wanted) {
    const bool changed = wanted ? item.registerItem() : item.unregisterItem();
    return changed ? wanted : item.isEnabled();
}

std::unique_ptr<LoginItem> makeLoginItem() {
    std::error_code error;
    const Url executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::optional<Url> configHome = userConfigHome();
    if (error || !configHome || executable.empty()) return std::make_unique<NoLoginItem>();
    // The autostart file keeps the short name users find in ~/.config/autostart; the entry itself
    // names the installed application's icon.
    return std::make_unique<XdgAutostartLoginItem>(*configHome, "zandle", executable);
}

}  // namespace zandle
