#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace zandle::bench {

// What the bare programs paint where Zandle paints a fence: one translucent rounded rectangle.
inline void paintBareGlass(QPainter& painter, const QRect& rect) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 18, 18);
    painter.fillPath(path, QColor(64, 158, 255, 140));
}

}  // namespace zandle::bench
