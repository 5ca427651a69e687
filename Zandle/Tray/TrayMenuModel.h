#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

struct AppSettings;
struct LayoutSnapshot;

// What a tray menu entry does when chosen.
enum class StatusCommand {
    none,  // separators and the snapshot submenu's own entry
    newFence,
    drawFence,
    newPortal,
    toggleClean,
    toggleFences,
    toggleDesktopIcons,
    openSettings,
    about,
    saveSnapshot,
    restoreSnapshot,
    quit,
};

// Tags that find the entries whose title or check mark follows the current state.
enum class TrayMenuTag {
    none = 0,
    fences = 1,
    desktopIcons = 2,
    cleanDesktop = 3,
    snapshots = 4,
};

// One entry of the tray menu, independent of any toolkit.
struct TrayMenuEntry {
    enum class Kind { action, submenu, separator };
    Kind kind = Kind::action;
    std::string title;
    StatusCommand command = StatusCommand::none;
    std::string shortcut;  // the global hot key as portable key sequence text ("Ctrl+Alt+N"), or empty
    TrayMenuTag tag = TrayMenuTag::none;
    bool checked = false;
    std::optional<Uuid> snapshotID;       // restoreSnapshot entries only
    std::vector<TrayMenuEntry> children;  // submenus only

    bool operator==(const TrayMenuEntry&) const = default;
};

// What the menu's titles and check marks depend on.
struct TrayMenuState {
    bool fencesHidden = false;
    bool desktopIconsHidden = false;  // the file manager's own setting, not the document's
    bool cleanModeActive = false;
    std::vector<LayoutSnapshot> snapshots;
};

TrayMenuState statusMenuState(const AppSettings& settings, bool desktopIconsHidden);

// The tray menu, its thirteen rows in order, for the given state, in the application's language.
std::vector<TrayMenuEntry> buildTrayMenu(const TrayMenuState& state);

// The "Layout Snapshots" submenu: "Save Current Layout", then a separator and one entry per
// snapshot in stored order.
std::vector<TrayMenuEntry> buildSnapshotMenu(const std::vector<LayoutSnapshot>& snapshots);

// The state-dependent parts of an entry, found by its tag; entries without a tag keep their look.
void refreshStatusEntry(TrayMenuEntry& entry, const TrayMenuState& state);

}  // namespace zandle
