#pragma once

#include <string>

#include "Zandle/Widgets/Symbol.h"

class QPainter;
class QSize;

namespace zandle {

// What an empty fence shows in place of its grid: a symbol and a line of text.
struct EmptyFencePlaceholder {
    Symbol symbol;
    std::string text;
    bool operator==(const EmptyFencePlaceholder&) const = default;
};

EmptyFencePlaceholder emptyFencePlaceholder(bool isPortal);

// Paints what an empty fence shows in place of its items (the symbol over its line of text),
// centred across an area of `area` points, `scale` pixels per point. The grid and the empty
// collection's own light area both paint it through here, so that they look alike to the pixel.
void paintEmptyFencePlaceholder(QPainter& painter, bool isPortal, const QSize& area, double scale);

}  // namespace zandle
