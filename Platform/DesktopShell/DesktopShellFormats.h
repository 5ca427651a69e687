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
// Groups without both keys (the settings group "*") are left out. A GLib key file, read with
// GLib's reader: a file it refuses (a group name holding "[" or "]") gives no places.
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

// Where the icon image's centre lies for each file manager's notion of an icon's place: Zandle's one
// meaning of an icon position. The offsets were measured on the real programs at their default
// desktop icon size of 48 pixels.
// caja and nemo store the top-left corner of the icon image.
Point iconImageCentre(Point imageTopLeft, double iconSize);
// caja's zoom level ("'large'") as the scale of its desktop against the standard 48-pixel icons:
// it draws icons and their stored places at that scale. Absent for an unknown level.
std::optional<double> cajaZoomScale(std::string_view level);
// pcmanfm stores the top-left corner of the whole item: the icon sits 7 pixels below it, centred
// in an item 116 pixels wide whatever the icon size.
Point pcmanfmIconCentre(Point itemTopLeft, double iconSize);
// The desktop's icon size in libfm.conf ([ui] big_icon_size, read as GLib reads key files);
// absent when not set.
std::optional<int> libfmBigIconSize(std::string_view text);
constexpr double defaultDesktopIconSize = 48;

// xfdesktop lays its cells out over the work area less a margin, spreading what is left over the
// cells; the icon sits at a fixed place in its cell. The grid for one icon size and work area (the
// size xfdesktop names its icon file after), in pixels from the work area's top-left corner.
struct XfdesktopGrid {
    double firstX = 0;  // the centre of the icon image in column 0, row 0
    double firstY = 0;
    double columnPitch = 0;
    double rowPitch = 0;
    Point centre(double column, double row) const {
        return {firstX + column * columnPitch, firstY + row * rowPitch};
    }
};
XfdesktopGrid xfdesktopGrid(int iconSize, Size workArea);
// The work area in the name "icons.screen0-1264x784.rc"; absent for other names.
std::optional<Size> xfdesktopWorkAreaFromFileName(std::string_view name);

// Places stored relative to monitor `monitorIndex` turned into positions relative to the primary
// monitor (monitors[0]) in the top-left, y-down space; absent when that monitor does not exist.
std::optional<Point> placeOnMonitor(Point stored, std::size_t monitorIndex,
                                    const std::vector<Rect>& monitors);

}  // namespace zandle
