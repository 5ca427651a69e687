#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

class QFont;

namespace zandle {

// A soft shadow behind a picture: its shape in `colour`, blurred by `blurRadius` points and
// moved by `offset` points.
struct Shadow {
    QColor colour;
    double blurRadius = 0;
    QPointF offset;
};

// Room a shadow needs on every side of what casts it, in points.
double shadowMargin(const Shadow& shadow);

// `picture` stretched to `size` points at `scale` pixels per point, over its shadow. The result is
// larger than `size` by shadowMargin() on every side (its device pixel ratio is `scale`).
QImage withShadow(const QImage& picture, QSizeF size, double scale, const Shadow& shadow);

// Text of at most `maxLines` lines of `width` points, centred, the last line cut at its end with an
// ellipsis when the text does not fit, over its shadow. Lines break between words where there are
// any and anywhere else. Also larger by shadowMargin() on every side.
QImage shadowedText(const QString& text, const QFont& font, const QColor& colour, double width, int maxLines,
                    double scale, const Shadow& shadow);

// The lines `text` is laid out in by shadowedText.
QStringList textLines(const QString& text, const QFont& font, double width, int maxLines);

}  // namespace zandle
