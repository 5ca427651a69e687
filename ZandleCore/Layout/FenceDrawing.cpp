/*
 * Turns the press and release points of a fence-drawing drag into either a drawn rectangle or a
 * cancellation.
 */
#include "ZandleCore/Layout/FenceDrawing.h"

#include <cmath>

namespace zandle {

Rect rectBetween(Point a, Point b) {
    // Example: corners (200,50) and (80,140) give x 80, y 50, width 120, height 90, which exactly
    // meets the minimum size.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

bool isLargeEnoughForFence(const Rect& rect) {
    return rect.width >= minimumDrawnFenceSize.width && rect.height >= minimumDrawnFenceSize.height;
}

DrawResult drawResultOnRelease(std::optional<Point> start, Point end) {
    if (!start) return DrawResult::cancelled();
    const Rect rect = rectBetween(*start, end);
    // Falling short in either dimension cancels the drawing; the rectangle is not enlarged.
    return isLargeEnoughForFence(rect) ? DrawResult::drawn(rect) : DrawResult::cancelled();
}

}  // namespace zandle
