#include "Zandle/ElidedLabel.h"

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
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    update();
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
    return {qCeil(naturalWidth()), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        naturalWidth_ = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

}  // namespace zandle
