#include "Platform/Windows/ScreenSpace.h"

#include <QPoint>
#include <QRect>
#include <cmath>

namespace zandle {

// The mapping is its own inverse: x shifts by the primary screen's left edge, and y mirrors
// around the primary screen's bottom edge (the document's y = 0).
Rect documentFromQt(const Rect& qtRect, const Rect& primaryQt) {
    const double bottom = primaryQt.y + primaryQt.height;
    return {qtRect.x - primaryQt.x, bottom - (qtRect.y + qtRect.height), qtRect.width, qtRect.height};
}

Rect qtFromDocument(const Rect& documentRect, const Rect& primaryQt) {
    const double bottom = primaryQt.y + primaryQt.height;
    return {documentRect.x + primaryQt.x, bottom - (documentRect.y + documentRect.height), documentRect.width,
            documentRect.height};
}

Rect toRect(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

QRect toQRect(const Rect& rect) {
    const auto left = std::lround(rect.x), top = std::lround(rect.y);
    const auto right = std::lround(rect.x + rect.width), bottom = std::lround(rect.y + rect.height);
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

Point documentPointFromQt(const QPoint& point, const Rect& primaryQt) {
    const Rect r = documentFromQt({double(point.x()), double(point.y()), 0, 0}, primaryQt);
    return {r.x, r.y};
}

}  // namespace zandle
