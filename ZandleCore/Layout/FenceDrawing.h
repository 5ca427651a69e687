#pragma once

#include <optional>

#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

// The smallest rectangle that becomes a fence when drawn; anything smaller cancels the drawing.
inline constexpr Size minimumDrawnFenceSize{120, 90};

// The outcome of one drawing: a rectangle, in the coordinates it was drawn in, or a cancellation
// (right click, Escape, a rectangle too small, a release without a press).
struct DrawResult {
    enum class Kind { drawn, cancelled };
    Kind kind = Kind::cancelled;
    Rect rect;

    static DrawResult cancelled() { return {}; }
    static DrawResult drawn(const Rect& rect) { return {Kind::drawn, rect}; }
    bool isDrawn() const { return kind == Kind::drawn; }
    bool operator==(const DrawResult&) const = default;
};

// The rectangle spanned by two corners, with a non-negative width and height. Works the same in
// either vertical direction.
Rect rectBetween(Point a, Point b);
// Whether a drawn rectangle is at least 120 x 90.
bool isLargeEnoughForFence(const Rect& rect);
// What releasing the button at `end` makes of a drag that began at `start` (absent: no press).
DrawResult drawResultOnRelease(std::optional<Point> start, Point end);

}  // namespace zandle
