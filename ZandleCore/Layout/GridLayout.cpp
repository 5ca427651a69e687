/*
 * Pure geometry for fences: the size of one icon cell, how many cells fit across a fence, moving a
 * fence back onto the screens, and choosing a free frame for a new fence. Each result comes from
 * the arguments alone.
 */
#include "ZandleCore/Layout/GridLayout.h"

#include <algorithm>

namespace zandle::GridLayout {

Size cellSize(double iconSize) {
    return {iconSize + 22, iconSize + 38};
}

// Example: width 400, padding 10, iconSize 64 and spacing 8 give usable 380 and cellWidth 86; (380
// + 8) / 94 truncates to 4, because n cells need n widths and n - 1 gaps.
std::int64_t columnCount(double width, double iconSize, double spacing, double padding) {
    const double usable = width - (padding + padding);
    const double cellWidth = iconSize + 22;
    if (!(cellWidth <= usable)) return 1;  // also when anything is NaN
    const auto n = static_cast<std::int64_t>((usable + spacing) / (cellWidth + spacing));
    return n > 1 ? n : 1;
}

Rect clampToScreens(const Rect& rect, const std::vector<Rect>& screens, double minimum) {
    if (screens.empty()) return rect;
    Rect u = screens.front();
    for (std::size_t i = 1; i < screens.size(); ++i) u = u.united(screens[i]);
    Rect r = rect;
    if (!r.intersects(u)) {
        r.x = u.minX() + 40;
        r.y = u.maxY() - r.height - 60;
        return r;
    }
    // Example: the union starts at x 0 and minimum is 50. A fence 200 wide at x -300 ends at -100,
    // so x becomes -150 and exactly 50 points show.
    if (r.maxX() < u.minX() + minimum) r.x = u.minX() + minimum - r.width;
    if (r.minX() > u.maxX() - minimum) r.x = u.maxX() - minimum;
    if (r.maxY() < u.minY() + minimum) r.y = u.minY() + minimum - r.height;
    if (r.minY() > u.maxY() - minimum) r.y = u.maxY() - minimum;
    return r;
}

Rect nextFrame(const std::vector<Rect>& existing, const Rect& screen, Size size) {
    Rect candidate{screen.maxX() - size.width - 60, screen.maxY() - size.height - 80, size.width,
                   size.height};
    const auto taken = [&](const Rect& c) {
        return std::any_of(existing.begin(), existing.end(), [&](const Rect& e) { return e.intersects(c); });
    };
    // Each step moves 32 down and to the left. Past the 20-point margin it restarts at the first
    // spot, shifted by 0, 36, 72 or 108. After 24 steps the candidate is returned even if it is
    // taken.
    for (int i = 0;; ++i) {
        if (!taken(candidate) || i == 24) return candidate;
        candidate.x -= 32;
        bool reset = candidate.x < screen.minX() + 20;
        if (!reset) {
            candidate.y -= 32;
            reset = candidate.y < screen.minY() + 20;
        }
        if (reset) {
            const double offset = (i % 4) * 36;
            candidate.x = screen.maxX() - size.width - 60 - offset;
            candidate.y = screen.maxY() - size.height - 80 - offset;
        }
    }
}

}  // namespace zandle::GridLayout
