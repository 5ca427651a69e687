#pragma once

#include <cstdint>
#include <vector>

#include "ZandleCore/Layout/Geometry.h"

namespace zandle::GridLayout {

// Fence geometry in the document's space (origin lower-left, y up). Two rectangles that only touch
// do not intersect (see Rect::intersects), in both placement rules alike.
inline constexpr double titleBarHeight = 30;
inline constexpr double minFenceWidth = 200;
inline constexpr double minFenceHeight = 140;
inline constexpr double collapsedHeight = 30;

Size cellSize(double iconSize);
std::int64_t columnCount(double width, double iconSize, double spacing, double padding);
// Moves (never resizes) a fence so that at least `minimum` points of it lie inside the union of
// the screens on each axis; a fence outside that union goes near its upper-left corner.
Rect clampToScreens(const Rect& rect, const std::vector<Rect>& screens, double minimum);
// A free spot for a new fence, cascading from the upper-right of `screen`.
Rect nextFrame(const std::vector<Rect>& existing, const Rect& screen, Size size);

}  // namespace zandle::GridLayout
