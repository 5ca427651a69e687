/*
 * Turns what the system reports about clicks, windows and screens into the yes/no answers the
 * desktop double-click needs, keeping no state of its own. The caller stores the click pairClick
 * returns and feeds it back with the next one. It asks isEmptyDesktopPoint for each click, and
 * later checks the ordinary-window sets and active windows with confirmsToggle.
 */
#include "Zandle/Input/DesktopClickDecisions.h"

#include <algorithm>
#include <cmath>

namespace zandle::desktopclick {

Pairing pairClick(const std::optional<Click>& lastClick, const Click& click, bool onEmptyDesktop,
                  double doubleClickSeconds) {
    if (!onEmptyDesktop) return {ClickStep::notOnDesktop, std::nullopt};
    if (lastClick) {
        const double elapsed = click.seconds - lastClick->seconds;
        const double distance =
            std::hypot(click.point.x - lastClick->point.x, click.point.y - lastClick->point.y);
        // Example: with a 0.4 s interval, clicks at 10.00 s and 10.25 s that are 6 pixels apart
        // pair. A negative elapsed time, or a distance of 10 pixels or more, does not.
        if (elapsed >= 0 && elapsed < doubleClickSeconds && distance < pairingDistance)
            return {ClickStep::doubleClick, std::nullopt};
    }
    // An unpaired click replaces the stored one as the first click of a possible pair.
    return {ClickStep::remembered, click};
}

namespace {

bool isDesktop(const ListedWindow& window, const DesktopWindowIdentity& identity) {
    if (isDesktopWindow(identity, {window.instance, window.className, window.desktopType})) return true;
    // Without a known file manager, any desktop-type window is the bare desktop as drawn.
    return identity.rootIsDesktop && window.desktopType;
}

bool coversItsScreen(const Rect& window, const std::vector<Rect>& screens) {
    for (const Rect& screen : screens) {
        if (!screen.intersects(window)) continue;
        // Only the first screen the window touches is measured. On a 1920×1080 screen the window
        // needs at least 1824×1026.
        return window.width >= 0.95 * screen.width && window.height >= 0.95 * screen.height;
    }
    // A window that touches no screen is accepted.
    return true;
}

}  // namespace

bool isEmptyDesktopPoint(Point point, const std::vector<ListedWindow>& frontToBack,
                         const std::vector<Rect>& screens, std::int32_t ownPid,
                         const DesktopWindowIdentity& identity) {
    for (const ListedWindow& window : frontToBack) {
        if (!window.bounds.contains(point)) continue;
        // A pid of 0 is never taken for this process's, so such a window goes on to the desktop
        // test.
        if (window.pid != 0 && window.pid == ownPid) return false;
        if (!isDesktop(window, identity)) return false;
        return coversItsScreen(window.bounds, screens);
    }
    // The bare root: the desktop when no file manager draws one, or while its desktop window is
    // gone (its icons switched off for the clean desktop), so a double-click there leaves it again.
    return identity.rootIsDesktop || std::none_of(frontToBack.begin(), frontToBack.end(),
                                                  [&](const ListedWindow& w) { return isDesktop(w, identity); });
}

std::set<std::uint32_t> ordinaryWindowIds(const std::vector<ListedWindow>& windows) {
    std::set<std::uint32_t> ids;
    for (const ListedWindow& window : windows)
        if (window.ordinary) ids.insert(window.id);
    return ids;
}

bool confirmsToggle(const std::set<std::uint32_t>& baseline, const std::set<std::uint32_t>& ordinaryNow,
                    const std::optional<ActiveWindow>& activeAtDoubleClick,
                    const std::optional<ActiveWindow>& activeNow, const DesktopWindowIdentity& identity) {
    const bool frontIsDesktop = !activeNow ||
                                isDesktopFileManager(identity, activeNow->instance, activeNow->className) ||
                                (activeAtDoubleClick && activeAtDoubleClick->id == activeNow->id);
    if (!frontIsDesktop) return false;
    // A window id in ordinaryNow that is missing from the baseline means a window appeared, and
    // that fails the test. Windows that closed meanwhile do not matter.
    return std::includes(baseline.begin(), baseline.end(), ordinaryNow.begin(), ordinaryNow.end());
}

}  // namespace zandle::desktopclick
