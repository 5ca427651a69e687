#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/DesktopShell/DesktopShell.h"

namespace zandle {

enum class DesktopShellKind { none, pcmanfm, caja, nemo, xfdesktop };

std::string rawValue(DesktopShellKind kind);
std::optional<DesktopShellKind> desktopShellKindFromRaw(const std::string& raw);

// The file manager that owns a DESKTOP-type window of this WM_CLASS, if it is one Zandle knows.
std::optional<DesktopShellKind> desktopShellKindForWindow(const WindowClassFacts& window);

// The backend to use after the desktop windows changed. A known desktop window decides; an unknown
// one means nothing Zandle can drive. With no desktop window at all the current backend stays: its
// icons may just be switched off, and switching them on again must still reach it.
DesktopShellKind chooseDesktopShellKind(DesktopShellKind current,
                                        const std::vector<WindowClassFacts>& desktopWindows);

}  // namespace zandle
