#include "Zandle/Widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace zandle {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    naturalWidth_ = -1;
    shadowed_ = QImage();
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    shadowed_ = QImage();
    update();
}

void ElidedLabel::setShadow(const Shadow& shadow) {
    shadow_ = shadow;
    shadowed_ = QImage();
    updateGeometry();
    update();
}

int ElidedLabel::shadowRoom() const {
    return shadow_ ? int(shadowMargin(*shadow_)) : 0;
}

// Widths are measured unrounded: the integer advance can be a fraction short of the text's own
// width, and the text laid out at exactly that width would then lose its last letters.
QString ElidedLabel::shownText() const {
    if (naturalWidth() <= width()) return text_;
    return QFontMetricsF(font()).elidedText(text_, elideMode_, width());
}

qreal ElidedLabel::naturalWidth() const {
    if (naturalWidth_ < 0) naturalWidth_ = QFontMetricsF(font()).horizontalAdvance(text_);
    return naturalWidth_;
}

QSize ElidedLabel::sizeHint() const {
    return {qCeil(naturalWidth()), fontMetrics().height() + 2 * shadowRoom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height() + 2 * shadowRoom()};
}

void ElidedLabel::drawText(QPainter& painter, const QRect& area) const {
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!shadow_) {
        drawText(painter, rect());
        return;
    }
    const double margin = shadowMargin(*shadow_);
    painter.drawImage(QPointF(-margin, -margin), shadowedPicture(devicePixelRatioF()));
}

// The text drawn on its own, as it would be on the label, then over its shadow. A fence's title
// is drawn once and seldom changes, and drawing it through a graphics effect instead would draw
// the label into a picture of its own on every paint.
const QImage& ElidedLabel::shadowedPicture(double scale) {
    if (!shadowed_.isNull() && shadowed_.devicePixelRatio() == scale) return shadowed_;
    QImage text((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    text.setDevicePixelRatio(scale);
    QPainter painter(&text);
    drawText(painter, rect());
    painter.end();
    shadowed_ = withShadow(text, QSizeF(size()), scale, *shadow_);
    return shadowed_;
}

void ElidedLabel::resizeEvent(QResizeEvent*) {
    shadowed_ = QImage();
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        naturalWidth_ = -1;
        updateGeometry();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) shadowed_ = QImage();
    QWidget::changeEvent(event);
}

}  // namespace zandle
