#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Desktop/DesktopIconPosition.h"
#include "ZandleCore/Layout/Geometry.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The desktop's items as a file manager shows them on the accessibility bus (AT-SPI): what each is
// called on screen and the rectangle it covers. Plain values in and out.

// One child of a desktop window: its accessible name (the label under the icon), role name and
// extents in root-window pixels (top-left origin, y down).
struct AccessibleItem {
    std::string name;
    std::string role;
    Rect extents;
    bool operator==(const AccessibleItem&) const = default;
};

// The roles a desktop icon comes with: "icon" or "list item" where the toolkit names them, and
// "unknown" for pcmanfm 1.3, whose icons carry no role of their own.
bool isDesktopItemRole(std::string_view role);

// GTK_MODULES that loads the accessibility bridge: the modules given, then "gail" and "atk-bridge"
// in that order.
std::string gtkModulesWithAccessibility(std::optional<std::string_view> existing);

// The session bus to ask without ever starting one: $DBUS_SESSION_BUS_ADDRESS when set (absent for
// "disabled:" and for addresses that would autolaunch a bus), else the user bus socket
// $XDG_RUNTIME_DIR/bus when `socketExists` says it is there.
std::optional<std::string> sessionBusAddress(
    std::optional<std::string_view> configured, std::optional<std::string_view> runtimeDirectory,
    const std::function<bool(const std::string& path)>& socketExists);

// pcmanfm's item extents start at the item's top-left corner, the very point its
// desktop-items-<n>.conf stores for a moved icon; the icon image's centre follows from it as for
// the stored places. Absent for extents that cover nothing (an item not on screen).
std::optional<Point> pcmanfmItemIconCentre(const Rect& extents, double iconSize);

// A desktop file as the desktop labels it: its path and the name shown under its icon.
struct ShownEntry {
    Path path;
    std::string shownName;
};

// The icon positions of the desktop items that name exactly one desktop file: `centre` turns an
// item's extents into its icon image's centre in root-window pixels, and `primaryOrigin` is the
// primary monitor's top-left corner. A label shared by several items or files (a launcher named
// like a file) says nothing about which is which, so those are left out; so are items that name no
// file (the Trash, mounted volumes) and non-icon children.
std::vector<DesktopIconPosition> matchAccessibleItems(
    const std::vector<AccessibleItem>& items, const std::vector<ShownEntry>& entries,
    const std::function<std::optional<Point>(const Rect&)>& centre, Point primaryOrigin);

}  // namespace zandle
