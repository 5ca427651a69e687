#include "Zandle/Widgets/ShadowedPainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zandle {
namespace {

// One pass of a box blur of `radius` along each row: every value becomes the sum (not the mean) of
// the window around it, with nothing beyond the edges. Sums stay exact; the caller divides once.
template <typename Sum>
void sumAlongRows(std::vector<Sum>& values, int width, int height, int radius) {
    std::vector<Sum> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        Sum* row = values.data() + std::size_t(y) * std::size_t(width);
        Sum sum = 0;
        for (int i = 0; i < std::min(radius, width); ++i) sum += row[i];
        for (int x = 0; x < width; ++x) {
            if (x + radius < width) sum += row[x + radius];
            line[std::size_t(x)] = sum;
            if (x - radius >= 0) sum -= row[x - radius];
        }
        std::copy(line.begin(), line.end(), row);
    }
}

// The same down the columns, a whole row at a time so that memory is read in order.
template <typename Sum>
void sumAlongColumns(std::vector<Sum>& values, int width, int height, int radius) {
    const auto w = std::size_t(width);
    std::vector<Sum> sums(w, 0), result(values.size());
    for (int y = 0; y < std::min(radius, height); ++y)
        for (std::size_t x = 0; x < w; ++x) sums[x] += values[std::size_t(y) * w + x];
    for (int y = 0; y < height; ++y) {
        if (y + radius < height) {
            const Sum* in = values.data() + std::size_t(y + radius) * w;
            for (std::size_t x = 0; x < w; ++x) sums[x] += in[x];
        }
        std::copy(sums.begin(), sums.end(), result.begin() + std::ptrdiff_t(std::size_t(y) * w));
        if (y - radius >= 0) {
            const Sum* out = values.data() + std::size_t(y - radius) * w;
            for (std::size_t x = 0; x < w; ++x) sums[x] -= out[x];
        }
    }
    values = std::move(result);
}

// The shadow's alpha (0-255) at each pixel of `source`: its alpha blurred by two box passes each way.
template <typename Sum>
std::vector<std::uint8_t> blurredAlpha(const QImage& source, int radius, float tint) {
    const int w = source.width(), h = source.height();
    std::vector<std::uint8_t> alpha(std::size_t(w) * std::size_t(h), 0);
    // Only what casts a shadow, and as far around it as two passes reach, is blurred: the rest
    // stays clear. A name is often much narrower than its cell.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x])) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    if (right < 0) return alpha;
    const int reach = 2 * radius;
    const int x0 = std::max(0, left - reach), y0 = std::max(0, top - reach);
    const int rw = std::min(w, right + reach + 1) - x0, rh = std::min(h, bottom + reach + 1) - y0;
    std::vector<Sum> values(std::size_t(rw) * std::size_t(rh));
    for (int y = 0; y < rh; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y0 + y)) + x0;
        Sum* out = values.data() + std::size_t(y) * std::size_t(rw);
        for (int x = 0; x < rw; ++x) out[x] = Sum(qAlpha(row[x]));
    }
    // Two box passes come close enough to a gaussian of the same radius for a soft shadow.
    for (int pass = 0; pass < 2; ++pass) {
        sumAlongRows(values, rw, rh, radius);
        sumAlongColumns(values, rw, rh, radius);
    }
    const double window = double(2 * radius + 1);
    const double perSum = double(tint) / (window * window * window * window);
    // In fixed point with 32 fraction bits: a 32-bit sum times at most 1/255 of 2^32 fits in 64 bits.
    const auto fixedScale = std::uint64_t(std::llround(perSum * 4294967296.0));
    for (int y = 0; y < rh; ++y) {
        const Sum* from = values.data() + std::size_t(y) * std::size_t(rw);
        std::uint8_t* to = alpha.data() + std::size_t(y0 + y) * std::size_t(w) + std::size_t(x0);
        for (int x = 0; x < rw; ++x) {
            if constexpr (sizeof(Sum) == sizeof(std::uint32_t))
                to[x] = std::uint8_t(
                    std::min<std::uint64_t>(255, (std::uint64_t(from[x]) * fixedScale + (1ull << 31)) >> 32));
            else
                to[x] = std::uint8_t(std::clamp(std::llround(double(from[x]) * perSum), 0ll, 255ll));
        }
    }
    return alpha;
}

// `source` (premultiplied, with room around what it shows) over its blurred, tinted, moved shape.
QImage castShadow(const QImage& source, double scale, const Shadow& shadow) {
    const int w = source.width(), h = source.height();
    const int radius = std::max(0, int(std::lround(shadow.blurRadius * scale / 2)));
    const float tint = float(shadow.colour.alphaF());
    // The largest sum is 255 times the square of the window's area within the image.
    const std::uint64_t across = std::uint64_t(std::min(2 * radius + 1, std::max(1, w)));
    const std::uint64_t down = std::uint64_t(std::min(2 * radius + 1, std::max(1, h)));
    const std::vector<std::uint8_t> alpha =
        255 * across * across * down * down <= std::numeric_limits<std::uint32_t>::max()
            ? blurredAlpha<std::uint32_t>(source, radius, tint)
            : blurredAlpha<std::uint64_t>(source, radius, tint);

    QRgb shades[256];
    const QColor c = shadow.colour;
    for (int a = 0; a < 256; ++a) shades[a] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a));

    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    const int dx = int(std::lround(shadow.offset.x() * scale)),
              dy = int(std::lround(shadow.offset.y() * scale));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        const int sy = y - dy;
        if (sy < 0 || sy >= h) {
            std::fill(row, row + w, shades[0]);
            continue;
        }
        const std::uint8_t* from = alpha.data() + std::size_t(sy) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            const int sx = x - dx;
            row[x] = shades[(sx >= 0 && sx < w) ? from[sx] : 0];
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
