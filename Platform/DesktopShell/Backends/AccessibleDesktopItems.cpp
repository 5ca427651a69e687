/*
 * Pure helpers for the AT-SPI desktop reader: role filtering, the GTK_MODULES value, choosing a
 * session bus that is never started, and turning extents into icon centres. matchAccessibleItems
 * ties on-screen labels to desktop files only where both sides agree one-to-one, giving positions
 * relative to the primary monitor.
 */
#include "Platform/DesktopShell/Backends/AccessibleDesktopItems.h"

#include <map>

#include "Platform/DesktopShell/DesktopShellFormats.h"

namespace zandle {

bool isDesktopItemRole(std::string_view role) {
    return role == "icon" || role == "list item" || role == "unknown";
}

std::string gtkModulesWithAccessibility(std::optional<std::string_view> existing) {
    std::string modules;
    const std::string_view text = existing.value_or("");
    std::size_t start = 0;
    // `<=` lets the last module after the final separator be read. For empty input the loop runs
    // once with an empty module.
    while (start <= text.size()) {
        // GTK splits the list at colons and also accepts commas.
        std::size_t end = text.find_first_of(":,", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view module = text.substr(start, end - start);
        // The bridge comes last, after gail, which gives the widgets the accessible side it serves.
        if (!module.empty() && module != "gail" && module != "atk-bridge") modules.append(module).append(":");
        start = end + 1;
    }
    return modules + "gail:atk-bridge";
}

std::optional<std::string> sessionBusAddress(
    std::optional<std::string_view> configured, std::optional<std::string_view> runtimeDirectory,
    const std::function<bool(const std::string& path)>& socketExists) {
    // An empty configured address is treated like an unset one and falls through to the runtime
    // folder.
    if (configured && !configured->empty()) {
        // Turned off, or left to be started on demand, which would leave a bus behind.
        if (configured->starts_with("disabled:") || configured->find("autolaunch:") != std::string_view::npos)
            return std::nullopt;
        return std::string(*configured);
    }
    // Only an absolute runtime folder counts. "/run/user/1000" leads to
    // "unix:path=/run/user/1000/bus" if that socket exists.
    if (!runtimeDirectory || runtimeDirectory->empty() || runtimeDirectory->front() != '/')
        return std::nullopt;
    const std::string socket = std::string(*runtimeDirectory) + "/bus";
    if (!socketExists(socket)) return std::nullopt;
    return "unix:path=" + socket;
}

std::optional<Point> pcmanfmItemIconCentre(const Rect& extents, double iconSize) {
    if (extents.width <= 0 || extents.height <= 0) return std::nullopt;
    return pcmanfmIconCentre({extents.x, extents.y}, iconSize);
}

std::vector<DesktopIconPosition> matchAccessibleItems(
    const std::vector<AccessibleItem>& items, const std::vector<ShownEntry>& entries,
    const std::function<std::optional<Point>(const Rect&)>& centre, Point primaryOrigin) {
    std::map<std::string, int> labelUses;
    for (const AccessibleItem& item : items)
        if (isDesktopItemRole(item.role)) ++labelUses[item.name];
    std::map<std::string, std::vector<Path>> filesByLabel;
    for (const ShownEntry& entry : entries) filesByLabel[entry.shownName].push_back(entry.path);

    std::vector<DesktopIconPosition> positions;
    for (const AccessibleItem& item : items) {
        // A label used by two icons is ambiguous: two items named "Notes" are both skipped.
        if (!isDesktopItemRole(item.role) || labelUses[item.name] != 1) continue;
        const auto files = filesByLabel.find(item.name);
        if (files == filesByLabel.end() || files->second.size() != 1) continue;
        const std::optional<Point> point = centre(item.extents);
        if (!point) continue;
        // Positions are stored relative to the primary monitor. A centre of (1970, 300) with the
        // primary at (1920, 0) gives (50, 300).
        positions.push_back({files->second.front(), point->x - primaryOrigin.x, point->y - primaryOrigin.y});
    }
    return positions;
}

}  // namespace zandle
