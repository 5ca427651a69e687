#include "Zandle/ShadowedPainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zandle {
namespace {

// One pass of a box blur over the alpha of `alpha` (width × height), along rows or columns.
void boxBlur(std::vector<float>& alpha, int width, int height, int radius, bool alongRows) {
    if (radius <= 0) return;
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    std::vector<float> line(std::size_t(length), 0.f);
    const float window = float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return alongRows ? alpha[std::size_t(l * width + i)] : alpha[std::size_t(i * width + l)];
        };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? at(i) : 0.f;
        for (int i = 0; i < length; ++i) {
            line[std::size_t(i)] = sum / window;
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= at(out);
            if (in < length) sum += at(in);
        }
        for (int i = 0; i < length; ++i) at(i) = line[std::size_t(i)];
    }
}

// `source` (premultiplied, with room around what it shows) over its blurred, tinted, moved shape.
QImage castShadow(const QImage& source, double scale, const Shadow& shadow) {
    const int w = source.width(), h = source.height();
    std::vector<float> alpha(std::size_t(w * h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[std::size_t(y * w + x)] = float(qAlpha(row[x])) / 255.f;
    }
    // Two box passes come close enough to a gaussian of the same radius for a soft shadow.
    const int radius = std::max(0, int(std::lround(shadow.blurRadius * scale / 2)));
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(alpha, w, h, radius, true);
        boxBlur(alpha, w, h, radius, false);
    }
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    const int dx = int(std::lround(shadow.offset.x() * scale)),
              dy = int(std::lround(shadow.offset.y() * scale));
    const float tint = float(shadow.colour.alphaF());
    const QColor c = shadow.colour;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int sx = x - dx, sy = y - dy;
            const float a =
                (sx >= 0 && sy >= 0 && sx < w && sy < h) ? alpha[std::size_t(sy * w + sx)] * tint : 0.f;
            const int a8 = std::clamp(int(a * 255.f + 0.5f), 0, 255);
            row[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a8));
        }
    }
    QPainter painter(&result);
    painter.drawImage(0, 0, source);
    painter.end();
    result.setDevicePixelRatio(scale);
    return result;
}

QImage blankCanvas(QSizeF points, double margin, double scale) {
    const QSize pixels(int(std::ceil((points.width() + 2 * margin) * scale)),
                       int(std::ceil((points.height() + 2 * margin) * scale)));
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

}  // namespace

double shadowMargin(const Shadow& shadow) {
    return std::ceil(shadow.blurRadius * 1.5 +
                     std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y())));
}

QImage withShadow(const QImage& picture, QSizeF size, double scale, const Shadow& shadow) {
    const double margin = shadowMargin(shadow);
    QImage canvas = blankCanvas(size, margin, scale);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(margin * scale, margin * scale, size.width() * scale, size.height() * scale),
                      picture);
    painter.end();
    return castShadow(canvas, scale, shadow);
}

QStringList textLines(const QString& text, const QFont& font, double width, int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() + 1 == maxLines) {
            // The last line takes the rest of the text, cut to fit.
            QString rest = text.mid(line.textStart()).trimmed();
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QImage shadowedText(const QString& text, const QFont& font, const QColor& colour, double width, int maxLines,
                    double scale, const Shadow& shadow) {
    const QStringList lines = textLines(text, font, width, maxLines);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    const double margin = shadowMargin(shadow);
    QImage canvas =
        blankCanvas(QSizeF(width, lineHeight * double(std::max<qsizetype>(1, lines.size()))), margin, scale);
    canvas.setDevicePixelRatio(scale);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(colour);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(margin, margin + double(i) * lineHeight, width, lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, lines[i]);
    painter.end();
    canvas.setDevicePixelRatio(1);
    return castShadow(canvas, scale, shadow);
}

}  // namespace zandle
