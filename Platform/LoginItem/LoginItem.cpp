#include "Platform/LoginItem/LoginItem.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "Platform/LoginItem/XdgAutostartLoginItem.h"

namespace zandle {

bool switchLaunchAtLogin(LoginItem& item, bool wanted) {
    const bool changed = wanted ? item.registerItem() : item.unregisterItem();
    return changed ? wanted : item.isEnabled();
}

Url runningProgramPath(const std::string& exeLinkTarget, const std::function<bool(const Url&)>& exists) {
    constexpr std::string_view replacedMarker = " (deleted)";
    const Url asRead(exeLinkTarget);
    if (!exeLinkTarget.ends_with(replacedMarker) || exists(asRead)) return asRead;
    const Url path(exeLinkTarget.substr(0, exeLinkTarget.size() - replacedMarker.size()));
    return exists(path) ? path : asRead;
}

std::unique_ptr<LoginItem> makeLoginItem() {
    std::error_code error;
    const Url link = std::filesystem::read_symlink("/proc/self/exe", error);
    const Url executable = runningProgramPath(link.string(), [](const Url& path) {
        std::error_code ignored;
        return std::filesystem::is_regular_file(path, ignored);
    });
    const std::optional<Url> configHome = userConfigHome();
    if (error || !configHome || executable.empty()) return std::make_unique<NoLoginItem>();
    return std::make_unique<XdgAutostartLoginItem>(*configHome, ZANDLE_APP_ID, executable);
}

}  // namespace zandle
