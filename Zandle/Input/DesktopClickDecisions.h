#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/PointerMonitor/PointerMonitor.h"
#include "ZandleCore/Layout/Geometry.h"

// The desktop double-click's decisions, as plain functions of what the system reported. Points,
// window bounds and screen frames are all in the display's coordinates (top-left origin, y down).
namespace zandle::desktopclick {

// Two clicks closer than this (in pixels) may form a double-click.
inline constexpr double pairingDistance = 10;
// How long a double-click waits to see whether it opened something before it toggles.
inline constexpr std::chrono::milliseconds confirmationDelay{420};

struct Click {
    double seconds = 0;
    Point point;
    bool operator==(const Click&) const = default;
};

enum class ClickStep {
    notOnDesktop,  // forget the last click and any pending confirmation
    remembered,    // this click may start a double-click
    doubleClick,   // schedule the confirmation; no click is remembered
};

struct Pairing {
    ClickStep step;
    std::optional<Click> lastClick;
    bool operator==(const Pairing&) const = default;
};

// Pairs `click` with the click before it. A third click right after a double-click starts a new
// pair. A click earlier than the last one (a server clock that wrapped) does not pair.
Pairing pairClick(const std::optional<Click>& lastClick, const Click& click, bool onEmptyDesktop,
                  double doubleClickSeconds);

// Whether the desktop shell's desktop is the front-most window at `point`: not a window of this
// process, not another application's, and (for the file manager's desktop window) one that
// covers at least 95 % of its screen in both directions. A point over no window (the root
// window) is the desktop when no file manager draws one, or none is shown now.
bool isEmptyDesktopPoint(Point point, const std::vector<ListedWindow>& frontToBack,
                         const std::vector<Rect>& screens, std::int32_t ownPid,
                         const DesktopWindowIdentity& identity);

// Ids of the ordinary application windows.
std::set<std::uint32_t> ordinaryWindowIds(const std::vector<ListedWindow>& windows);

// Whether the confirmed double-click may toggle: no new ordinary window appeared since it was
// recognised, and the front-most window is the desktop file manager's, or no window, or the same
// one as at the double-click (nothing was brought forward).
bool confirmsToggle(const std::set<std::uint32_t>& baseline, const std::set<std::uint32_t>& ordinaryNow,
                    const std::optional<ActiveWindow>& activeAtDoubleClick,
                    const std::optional<ActiveWindow>& activeNow, const DesktopWindowIdentity& identity);

}  // namespace zandle::desktopclick
