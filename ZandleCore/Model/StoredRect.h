#pragma once

#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

// A fence frame as the document stores it. Converts to and from Rect field for field, with no
// normalisation (a negative width stays negative).
struct StoredRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    StoredRect() = default;
    StoredRect(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}
    explicit StoredRect(const Rect& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}
    Rect rect() const { return {x, y, width, height}; }

    bool operator==(const StoredRect&) const = default;
};

}  // namespace zandle
