#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

// Where the cells of a fence's grid lie, in the grid's own scrolled content (origin top-left, y
// down). Columns are exactly S + 22 wide, 4 apart; rows are the cell height, 4 apart; the grid is
// inset 10 on every side and centred across the width; cells fill rows left to right, then top to
// bottom.
struct FenceGridGeometry {
    static constexpr double inset = 10;
    static constexpr double spacing = 4;
    static constexpr double overhang = 2;  // the item's hit and highlight area reaches past its column

    double iconSize = 64;  // S
    double width = 0;      // the width of the grid area
    std::size_t count = 0;

    std::int64_t columns() const;
    std::size_t rows() const;
    Size cellSize() const;
    // The column-wide cell of item `index`.
    Rect cellRect(std::size_t index) const;
    // The area an item highlights and takes clicks in: its cell, widened by the overhang.
    Rect itemRect(std::size_t index) const;
    // The item whose area holds `point`, if any.
    std::optional<std::size_t> indexAt(Point point) const;
    double contentHeight() const;
    // The items whose rows meet the band [top, bottom): [first, last).
    std::pair<std::size_t, std::size_t> indicesBetween(double top, double bottom) const;

private:
    double left() const;
};

}  // namespace zandle
