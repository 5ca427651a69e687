#include "Platform/Windows/ShowDesktopPlan.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zandle {
namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool contains(const std::vector<StackedWindowId>& ids, StackedWindowId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

ShowDesktopMode showDesktopModeFor(std::string_view windowManagerName, bool showsDesktop) {
    if (!showsDesktop) return ShowDesktopMode::unchanged;
    // Openbox hides every window that is not of the desktop or dock type, and a window that
    // becomes a desktop window after it was managed stays hidden. Marco takes a new type but keeps
    // the window iconic and refuses to restack it; it does leave on screen what belongs to the
    // desktop window. xfwm4 leaves windows that skip the taskbar on screen as they are.
    const std::string name = lowered(windowManagerName);
    if (name.find("openbox") != std::string::npos) return ShowDesktopMode::desktopLayer;
    if (name.find("marco") != std::string::npos) return ShowDesktopMode::transientForDesktop;
    return ShowDesktopMode::unchanged;
}

std::optional<StackedWindowId> fileManagerDesktop(const std::vector<StackedWindow>& stacking,
                                                  const std::vector<StackedWindowId>& panels) {
    for (const StackedWindow& window : stacking)
        if (window.isDesktopType && !contains(panels, window.id)) return window.id;
    return std::nullopt;
}

std::vector<RestackStep> restacksAboveDesktop(const std::vector<StackedWindow>& stacking,
                                              StackedWindowId desktop,
                                              const std::vector<StackedWindowId>& panels) {
    const auto desktopAt = std::find_if(stacking.begin(), stacking.end(),
                                        [&](const StackedWindow& w) { return w.id == desktop; });
    if (desktopAt == stacking.end()) return {};
    std::vector<StackedWindowId> stackedPanels;  // in stacking order, bottom first
    bool anyBelow = false;
    for (auto it = stacking.begin(); it != stacking.end(); ++it) {
        if (!contains(panels, it->id)) continue;
        stackedPanels.push_back(it->id);
        if (it < desktopAt) anyBelow = true;
    }
    if (!anyBelow) return {};
    std::vector<RestackStep> steps;
    StackedWindowId sibling = desktop;
    for (StackedWindowId panel : stackedPanels) {
        steps.push_back({panel, sibling});
        sibling = panel;
    }
    return steps;
}

}  // namespace zandle
