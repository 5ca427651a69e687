#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zandle {

// How the desktop panels are kept on screen while the window manager shows the desktop
// (_NET_SHOWING_DESKTOP), decided from the window manager's name.
enum class ShowDesktopMode {
    // Nothing is changed: the window manager already leaves the panels shown (xfwm4), has no
    // "show desktop" of its own, or is not known.
    unchanged,
    // The panels are desktop-type windows, kept directly above the file manager's desktop: for
    // window managers that hide every other kind of window with the desktop and take no new type
    // on a window they manage (openbox).
    desktopLayer,
    // The panels keep their usual hints and belong to the file manager's desktop window
    // (WM_TRANSIENT_FOR): for window managers that leave the desktop and what belongs to it on
    // screen, but take no new type on a managed window and refuse to restack it (marco).
    transientForDesktop,
};

// `windowManagerName` is the _NET_WM_NAME of the window manager's check window (empty when none
// is found); `showsDesktop` whether it lists _NET_SHOWING_DESKTOP among what it supports.
ShowDesktopMode showDesktopModeFor(std::string_view windowManagerName, bool showsDesktop);

using StackedWindowId = std::uint32_t;

struct StackedWindow {
    StackedWindowId id = 0;
    bool isDesktopType = false;

    bool operator==(const StackedWindow&) const = default;
};

// The file manager's desktop in a stacking list (bottom first): the lowest desktop-type window
// that is not one of the panels.
std::optional<StackedWindowId> fileManagerDesktop(const std::vector<StackedWindow>& stacking,
                                                  const std::vector<StackedWindowId>& panels);

// One restack request: put `window` directly above `sibling`.
struct RestackStep {
    StackedWindowId window = 0;
    StackedWindowId sibling = 0;

    bool operator==(const RestackStep&) const = default;
};

// What to restack so that every listed panel lies above `desktop`. Nothing while they all do
// (so that the requests settle once the window manager has carried them out). Otherwise all the
// panels are chained directly above the desktop in their present order among themselves, so a
// click that raised the desktop over them does not also reorder the fences.
std::vector<RestackStep> restacksAboveDesktop(const std::vector<StackedWindow>& stacking,
                                              StackedWindowId desktop,
                                              const std::vector<StackedWindowId>& panels);

}  // namespace zandle
