#pragma once

#include "ZandleCore/Layout/Geometry.h"

class QRect;
class QPoint;

namespace zandle {

// The one conversion between Qt's global coordinates (origin top-left, y down) and the
// document's (origin at the lower-left corner of the primary screen, y up). `primaryQt` is the
// primary screen's full geometry in Qt coordinates. Everything else works in one space only.
Rect documentFromQt(const Rect& qtRect, const Rect& primaryQt);
Rect qtFromDocument(const Rect& documentRect, const Rect& primaryQt);

// Conveniences over the pair above for Qt's integer types.
Rect toRect(const QRect& rect);
QRect toQRect(const Rect& rect);  // rounds each edge to the nearest pixel
Point documentPointFromQt(const QPoint& point, const Rect& primaryQt);

}  // namespace zandle
