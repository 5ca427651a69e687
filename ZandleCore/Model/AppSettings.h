#pragma once

#include <cstdint>
#include <vector>

#include "ZandleCore/Model/LayoutSnapshot.h"

namespace zandle {

// Application-wide settings. Every default here is also what a missing key reads as.
struct AppSettings {
    bool launchAtLogin = false;
    double globalIconSize = 64.0;
    bool fencesHidden = false;
    bool hideRealDesktopIcons = false;
    bool showFenceShadows = true;
    std::uint32_t hotKeyKeyCode = 3;       // Carbon key code of F
    std::uint32_t hotKeyModifiers = 6144;  // Carbon controlKey | optionKey
    bool hasCompletedFirstRun = false;
    bool cleanModeActive = false;
    bool realIconsHiddenByClean = false;
    bool doubleClickToggle = true;
    std::vector<LayoutSnapshot> layoutSnapshots;

    bool operator==(const AppSettings&) const = default;
};

}  // namespace zandle
