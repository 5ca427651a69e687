#include "Platform/DesktopShell/Backends/AccessibleDesktopItems.h"

#include <gtest/gtest.h>

#include <set>

#include "Platform/DesktopShell/DesktopShellFormats.h"

namespace zandle {
namespace {

TEST(AccessibleDesktopItems, LoadsTheBridgeBesideTheModulesAlreadyAsked) {
    const struct {
        std::optional<std::string_view> existing;
        std::string modules;
    } cases[] = {
        {std::nullopt, "gail:atk-bridge"},
        {"", "gail:atk-bridge"},
        {"canberra-gtk-module", "canberra-gtk-module:gail:atk-bridge"},
        {"gail:atk-bridge", "gail:atk-bridge"},
        {"atk-bridge", "gail:atk-bridge"},  // the bridge only after gail
        {"atk-bridge:canberra-gtk-module", "canberra-gtk-module:gail:atk-bridge"},
        {"canberra-gtk-module,gail", "canberra-gtk-module:gail:atk-bridge"},  // commas separate too
        {"::a::", "a:gail:atk-bridge"},
        {"gail-extra", "gail-extra:gail:atk-bridge"},  // a name that only starts alike is another module
    };
    for (const auto& c : cases)
        EXPECT_EQ(gtkModulesWithAccessibility(c.existing), c.modules) << c.existing.value_or("<unset>");
}

TEST(AccessibleDesktopItems, FindsTheSessionBusWithoutStartingOne) {
    const std::set<std::string> sockets = {"/run/user/1000/bus"};
    const auto exists = [&](const std::string& path) { return sockets.count(path) > 0; };
    const struct {
        std::optional<std::string_view> configured;
        std::optional<std::string_view> runtime;
        std::optional<std::string> address;
    } cases[] = {
        {"unix:path=/tmp/dbus-x", "/run/user/1000", "unix:path=/tmp/dbus-x"},
        {"disabled:", "/run/user/1000", std::nullopt},  // the user turned the bus off
        {"autolaunch:", "/run/user/1000", std::nullopt},
        {"unix:path=/gone;autolaunch:", "/run/user/1000", std::nullopt},
        {std::nullopt, "/run/user/1000", "unix:path=/run/user/1000/bus"},
        {"", "/run/user/1000", "unix:path=/run/user/1000/bus"},
        {std::nullopt, "/run/user/0", std::nullopt},  // no user bus there: never autolaunch one
        {std::nullopt, "relative", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionBusAddress(c.configured, c.runtime, exists), c.address)
            << c.configured.value_or("<unset>") << " " << c.runtime.value_or("<unset>");
}

TEST(AccessibleDesktopItems, PcmanfmCellsGiveTheSamePointAsItsStoredPlaces) {
    // Extents read from pcmanfm 1.3 for icons it also stored in desktop-items-0.conf: the cell
    // starts at the stored corner, whatever the label's width and lines.
    const struct {
        Rect extents;
        Point stored;
        double iconSize;
    } cases[] = {
        {{120, 100, 102, 80}, {120, 100}, 48},
        {{401, 333, 93, 80}, {401, 333}, 48},
        {{2, 320, 98, 100}, {2, 320}, 48},  // a label on two lines
        {{2, 124, 93, 96}, {2, 124}, 64},
    };
    for (const auto& c : cases) {
        const std::optional<Point> centre = pcmanfmItemIconCentre(c.extents, c.iconSize);
        ASSERT_TRUE(centre.has_value());
        EXPECT_EQ(*centre, pcmanfmIconCentre(c.stored, c.iconSize));
    }
    // Measured on screen: the image centres of an auto-placed icon at 48 and 64 pixels.
    EXPECT_EQ(pcmanfmItemIconCentre({2, 2, 82, 80}, 48), (Point{60, 33}));
    EXPECT_EQ(pcmanfmItemIconCentre({2, 2, 90, 96}, 64), (Point{60, 41}));
    // An item that is not on screen has no extents to speak of.
    EXPECT_EQ(pcmanfmItemIconCentre({-1, -1, -1, -1}, 48), std::nullopt);
    EXPECT_EQ(pcmanfmItemIconCentre({0, 0, 0, 0}, 48), std::nullopt);
}

TEST(AccessibleDesktopItems, NamesEachFileByTheLabelUnderItsIcon) {
    const Path desktop = "/home/a/Desktop";
    const std::vector<ShownEntry> entries = {
        {desktop / "report.pdf", "report.pdf"},
        {desktop / "launch.desktop", "Launch Me"},  // a launcher shows its Name
        {desktop / "报告.txt", "报告.txt"},
        {desktop / "twin", "Twin"},  // two files shown alike
        {desktop / "twin.desktop", "Twin"},
        {desktop / "double", "double"},  // one file, two items labelled alike
        {desktop / "unshown.txt", "unshown.txt"},
    };
    const std::vector<AccessibleItem> items = {
        {"Trash", "unknown", {2, 2, 82, 80}},  // names no file
        {"report.pdf", "unknown", {120, 100, 102, 80}}, {"Launch Me", "icon", {2, 214, 105, 80}},
        {"报告.txt", "list item", {300, 400, 90, 80}},  {"Twin", "unknown", {500, 500, 80, 80}},
        {"double", "unknown", {600, 500, 80, 80}},      {"double", "unknown", {700, 500, 80, 80}},
        {"report.pdf", "menu", {0, 0, 100, 20}},  // not an icon: neither placed nor ambiguous
        {"unshown.txt", "unknown", {0, 0, 0, 0}},
    };
    // The primary monitor starts 1280 pixels right of the root window's origin.
    const auto positions = matchAccessibleItems(
        items, entries, [](const Rect& extents) { return pcmanfmItemIconCentre(extents, 48); }, {1280, 0});
    const std::vector<DesktopIconPosition> expected = {
        {desktop / "report.pdf", 178 - 1280, 131},
        {desktop / "launch.desktop", 60 - 1280, 245},
        {desktop / "报告.txt", 358 - 1280, 431},
    };
    EXPECT_EQ(positions, expected);
}

}  // namespace
}  // namespace zandle
