#pragma once

#include <algorithm>

namespace zandle {

// Plain rectangle arithmetic. Which coordinate space a value is in is said where it is used; the
// document's space has its origin at the lower-left of the primary screen, y growing upwards.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    Size size() const { return {width, height}; }
    bool isEmpty() const { return width == 0 || height == 0; }

    // Two rectangles intersect when they share interior area: rectangles that only touch along an
    // edge or at a corner, and empty rectangles, do not intersect. Both placement rules use this.
    bool intersects(const Rect& other) const {
        if (isEmpty() || other.isEmpty()) return false;
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
               other.minY() < maxY();
    }
    // Smallest rectangle holding both.
    Rect united(const Rect& other) const {
        const double left = std::min(minX(), other.minX());
        const double bottom = std::min(minY(), other.minY());
        return {left, bottom, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - bottom};
    }
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    bool operator==(const Rect&) const = default;
};

}  // namespace zandle
