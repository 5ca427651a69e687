/*
 * Derives the whole grid layout from three inputs: icon size, available width and item count.
 * Column count and cell size come from GridLayout, and every rect, hit test and visible range is
 * recomputed from these on each call, with nothing cached. Cell i sits at column i % columns and
 * row i / columns. Its x is left() plus column × (cell width + spacing), and its y is inset plus
 * row × (cell height + spacing).
 */
#include "Zandle/Grid/FenceGridGeometry.h"

#include <algorithm>
#include <cmath>

#include "ZandleCore/Layout/GridLayout.h"

namespace zandle {

std::int64_t FenceGridGeometry::columns() const {
    return GridLayout::columnCount(width, iconSize, spacing, inset);
}

std::size_t FenceGridGeometry::rows() const {
    const auto n = static_cast<std::size_t>(columns());
    // Ceiling division: 10 items in 4 columns give (10 + 3) / 4 = 3 rows; 0 items give 0 rows.
    return (count + n - 1) / n;
}

Size FenceGridGeometry::cellSize() const {
    return GridLayout::cellSize(iconSize);
}

double FenceGridGeometry::left() const {
    const double n = double(columns());
    const double gridWidth = n * cellSize().width + (n - 1) * spacing;
    // Any width left beyond the inset and the columns is split evenly on both sides. With width
    // 300 and three 86-wide columns, gridWidth is 3·86 + 2·4 = 266, so left is 10 + (300 − 20 −
    // 266) / 2 = 17. The max keeps the grid at the inset when it is wider than the area.
    return inset + std::max(0.0, (width - 2 * inset - gridWidth) / 2);
}

Rect FenceGridGeometry::cellRect(std::size_t index) const {
    const auto n = static_cast<std::size_t>(columns());
    const Size cell = cellSize();
    return {left() + double(index % n) * (cell.width + spacing),
            inset + double(index / n) * (cell.height + spacing), cell.width, cell.height};
}

Rect FenceGridGeometry::itemRect(std::size_t index) const {
    const Rect cell = cellRect(index);
    return {cell.x - overhang, cell.y, cell.width + 2 * overhang, cell.height};
}

std::optional<std::size_t> FenceGridGeometry::indexAt(Point point) const {
    if (count == 0) return std::nullopt;
    const Size cell = cellSize();
    // Adding the overhang moves each column boundary left by that amount, so a point in an item's
    // left overhang lands in that item's column; the itemRect test below rejects points in the
    // gaps.
    const double column = std::floor((point.x - left() + overhang) / (cell.width + spacing));
    const double row = std::floor((point.y - inset) / (cell.height + spacing));
    // Written as a negated conjunction so that NaN values are also rejected.
    if (!(column >= 0 && column < double(columns()) && row >= 0)) return std::nullopt;
    const std::size_t index = std::size_t(row) * std::size_t(columns()) + std::size_t(column);
    if (index >= count) return std::nullopt;
    const Rect r = itemRect(index);
    const bool inside =
        point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
    return inside ? std::optional(index) : std::nullopt;
}

double FenceGridGeometry::contentHeight() const {
    const std::size_t r = rows();
    if (r == 0) return 0;
    // Three rows of height h give 2·10 + 3h + 2·4.
    return 2 * inset + double(r) * cellSize().height + double(r - 1) * spacing;
}

std::pair<std::size_t, std::size_t> FenceGridGeometry::indicesBetween(double top, double bottom) const {
    if (count == 0 || bottom <= top) return {0, 0};
    const double pitch = cellSize().height + spacing;
    const auto n = static_cast<std::size_t>(columns());
    // Rows above the first clamp to row 0. The end row is taken inclusively (+1) so the range is
    // half-open in items, and both ends are clamped to count.
    const double firstRow = std::max(0.0, std::floor((top - inset) / pitch));
    const double lastRow = std::max(0.0, std::floor((bottom - inset) / pitch));
    const std::size_t first = std::min(count, std::size_t(firstRow) * n);
    const std::size_t last = std::min(count, (std::size_t(lastRow) + 1) * n);
    return {first, last};
}

}  // namespace zandle
