#include "Zandle/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cstring>

namespace zandle {
namespace {

struct Symbol {
    const char* name;
    const char* themeName;
};
constexpr Symbol symbols[] = {
    {"chevron.up", "pan-up-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"ellipsis", "view-more-horizontal-symbolic"},
};

QIcon drawnIcon(const char* name, const QColor& colour, int size) {
    const qreal ratio = 2.0;  // sharp on scaled screens too
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size, mid = s / 2;
    if (std::strcmp(name, "ellipsis") == 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const double r = s * 0.09;
        for (double cx : {mid - s * 0.3, mid, mid + s * 0.3}) painter.drawEllipse(QPointF(cx, mid), r, r);
    } else {
        QPen pen(colour, s * 0.14);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const double dy = std::strcmp(name, "chevron.up") == 0 ? -s * 0.14 : s * 0.14;
        QPainterPath path;
        path.moveTo(mid - s * 0.28, mid - dy);
        path.lineTo(mid, mid + dy);
        path.lineTo(mid + s * 0.28, mid - dy);
        painter.drawPath(path);
    }
    return QIcon(pixmap);
}

}  // namespace

QIcon symbolIcon(const char* symbolName, const QColor& colour, int pixelSize) {
    for (const Symbol& symbol : symbols) {
        if (std::strcmp(symbol.name, symbolName) != 0) continue;
        if (QIcon::hasThemeIcon(QString::fromLatin1(symbol.themeName)))
            return QIcon::fromTheme(QString::fromLatin1(symbol.themeName));
    }
    return drawnIcon(symbolName, colour, pixelSize);
}

}  // namespace zandle
