#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Desktop/DesktopIconPosition.h"
#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

// Reading what the desktop file managers store and print. Plain values in and out.

// A file name that stays inside the Desktop folder: not empty, not "." or "..", no slash. Names
// read from another program's files must pass this before they become paths.
bool isPlainFileName(std::string_view name);

// The profile a pcmanfm command line runs with ("--profile X", "--profile=X", "-p X", "-pX");
// "default" when none is given.
std::string pcmanfmProfile(const std::vector<std::string>& arguments);

// An icon place as a file manager stores it, relative to its monitor or grid.
struct StoredIconPlace {
    std::string name;  // a file name (pcmanfm) or an absolute path (xfdesktop)
    double x = 0;
    double y = 0;
    bool operator==(const StoredIconPlace&) const = default;
};

// pcmanfm's desktop-items-<monitor>.conf: groups named after files, with x= and y= in pixels.
// Groups without both keys (the settings group "*") are left out.
std::vector<StoredIconPlace> parsePcmanfmDesktopItems(std::string_view text);

// xfdesktop's icons.screen0-<W>x<H>.rc: groups named by absolute path, with row= and col= cells;
// x is the column and y the row. Groups that are not absolute paths (special icons) are left out.
std::vector<StoredIconPlace> parseXfdesktopIcons(std::string_view text);

// gio metadata "x,y" (caja, nemo): two integers.
std::optional<Point> parseIconPositionMetadata(std::string_view text);

// `gsettings get` of a boolean: "true" / "false" with a line break.
std::optional<bool> parseGsettingsBoolean(std::string_view output);
// nemo's desktop-layout ("'true::false'"): whether icons are shown on any monitor.
std::optional<bool> nemoLayoutShowsIcons(std::string_view output);
// A layout as GVariant text for `gsettings set`: in single quotes, whether or not it came with them.
std::string quotedNemoLayout(std::string_view layout);
// An integer as a tool prints it (`xfconf-query`, gio metadata "monitor").
std::optional<int> parseInteger(std::string_view output);

// Places stored relative to monitor `monitorIndex` turned into positions relative to the primary
// monitor (monitors[0]) in the top-left, y-down space; absent when that monitor does not exist.
std::optional<Point> placeOnMonitor(Point stored, std::size_t monitorIndex,
                                    const std::vector<Rect>& monitors);

}  // namespace zandle
