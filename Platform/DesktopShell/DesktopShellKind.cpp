/*
 * Maps backend kinds to and from their stored names and picks the backend from the DESKTOP-type
 * windows. rawValue and desktopShellKindFromRaw are inverses over the five kinds.
 * chooseDesktopShellKind filters out windows that do not count and asks desktopShellKindForWindow
 * about the rest.
 */
#include "Platform/DesktopShell/DesktopShellKind.h"

namespace zandle {

std::string rawValue(DesktopShellKind kind) {
    switch (kind) {
        case DesktopShellKind::none:
            return "none";
        case DesktopShellKind::pcmanfm:
            return "pcmanfm";
        case DesktopShellKind::caja:
            return "caja";
        case DesktopShellKind::nemo:
            return "nemo";
        case DesktopShellKind::xfdesktop:
            return "xfdesktop";
    }
    // Reached only for a value outside the five enumerators.
    return "none";
}

// Compares against each rawValue in turn, so the match is exact and case-sensitive: "Caja" gives
// nothing.
std::optional<DesktopShellKind> desktopShellKindFromRaw(const std::string& raw) {
    for (const DesktopShellKind kind :
         {DesktopShellKind::none, DesktopShellKind::pcmanfm, DesktopShellKind::caja,
          DesktopShellKind::nemo, DesktopShellKind::xfdesktop})
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

std::optional<DesktopShellKind> desktopShellKindForWindow(const WindowClassFacts& window) {
    if (!window.isDesktopType) return std::nullopt;
    const std::string& instance = window.instance;
    const std::string& className = window.className;
    if (instance == "pcmanfm" || className == "Pcmanfm") return DesktopShellKind::pcmanfm;
    // caja needs both parts of WM_CLASS to match, while the other three accept either part.
    if (instance == "desktop_window" && className == "Caja") return DesktopShellKind::caja;
    if (instance == "nemo-desktop" || className == "Nemo-desktop") return DesktopShellKind::nemo;
    if (instance == "xfdesktop" || className == "Xfdesktop") return DesktopShellKind::xfdesktop;
    return std::nullopt;
}

// The first recognised window in list order wins, and an unknown desktop window does not stop the
// search. [unknown, xfdesktop] gives xfdesktop, [unknown] gives none, and an empty list or
// Zandle's own windows alone keep current.
DesktopShellKind chooseDesktopShellKind(DesktopShellKind current,
                                        const std::vector<WindowClassFacts>& desktopWindows) {
    bool anyDesktopWindow = false;
    for (const WindowClassFacts& window : desktopWindows) {
        // A window without a class is one being destroyed while it was looked at: not a desktop.
        if (!window.isDesktopType || (window.instance.empty() && window.className.empty())) continue;
        // Zandle's own fences are desktop windows under some window managers.
        if (window.instance == "zandle" && window.className == "Zandle") continue;
        anyDesktopWindow = true;
        if (const auto kind = desktopShellKindForWindow(window)) return *kind;
    }
    return anyDesktopWindow ? DesktopShellKind::none : current;
}

}  // namespace zandle
