#include "Platform/Autostart/Autostart.h"

#include <filesystem>
#include <system_error>

#include "Platform/Autostart/XdgAutostart.h"

namespace zandle {

bool switchLaunchAtLogin(Autostart& item, bool wanted) {
    const bool changed = wanted ? item.registerItem() : item.unregisterItem();
    return changed ? wanted : item.isEnabled();
}

std::unique_ptr<Autostart> makeAutostart() {
    std::error_code error;
    const Path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::optional<Path> configHome = userConfigHome();
    if (error || !configHome || executable.empty()) return std::make_unique<NoAutostart>();
    // The autostart file keeps the short name users find in ~/.config/autostart; the entry itself
    // names the installed application's icon.
    return std::make_unique<XdgAutostart>(*configHome, "zandle", executable);
}

}  // namespace zandle
