#pragma once

#include <optional>
#include <vector>

#include "ZandleCore/Model/KeyCombination.h"
#include "ZandleCore/Model/LayoutSnapshot.h"
#include "ZandleCore/Model/StoredKeyCombination.h"

namespace zandle {

// Application-wide settings. Every default here is also what a missing key reads as.
struct AppSettings {
    bool launchAtLogin = false;
    double globalIconSize = 64.0;
    bool fencesHidden = false;
    bool hideRealDesktopIcons = false;
    bool showFenceShadows = true;
    // The combination that enters and leaves the clean desktop.
    KeyCombination hotKey{keysyms::f, KeyModifiers::control | KeyModifiers::alt};
    // The document's own numbers for hotKey where they say more than it (a key code without a
    // keysym, mask bits without a modifier); written back while they still name it. Only the
    // document's reader and writer look at them (StoredKeyCombination.h).
    std::optional<StoredKeyCombination> storedHotKey;
    bool hasCompletedFirstRun = false;
    bool cleanModeActive = false;
    bool realIconsHiddenByClean = false;
    bool doubleClickToggle = true;
    std::vector<LayoutSnapshot> layoutSnapshots;

    bool operator==(const AppSettings&) const = default;
};

}  // namespace zandle
