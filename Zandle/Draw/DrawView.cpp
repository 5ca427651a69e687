/*
 * A frameless, always-on-top overlay that takes no focus, on which the user drags out a rectangle
 * for a new fence. A left press records the start point, moves with the left button held update
 * the current point and repaint, and the left release turns both points into a result through
 * drawResultOnRelease; a right press cancels. Each result goes to the completion callback.
 * Painting lays down the backdrop pixmap if one is set, then a hint capsule near the top and the
 * rounded selection rectangle in the palette's highlight colour.
 */
#include "Zandle/Draw/DrawView.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zandle {
namespace {

// The hint capsule is centred across the view, with its bottom 56 px below the top; the padding is
// added on each side of the text.
constexpr double hintFontSize = 13;
constexpr double hintPaddingX = 12;
constexpr double hintPaddingY = 7;
constexpr double hintBottomFromTop = 56;
constexpr double hintBackgroundAlpha = 0.55;
constexpr double rectangleRadius = 10;
constexpr double rectangleFillAlpha = 0.12;
constexpr double rectangleStrokeAlpha = 0.9;
constexpr double rectangleLineWidth = 1.5;

QFont hintFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(hintFontSize));
    font.setWeight(QFont::Medium);
    return font;
}

Point pointOf(const QMouseEvent* event) {
    const QPointF p = event->position();
    return {p.x(), p.y()};
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

QString drawHintText() {
    // The spaces keep the text off the capsule's round ends.
    return u' ' + DrawView::tr("Drag a rectangle to create a fence · Right-click / Esc to cancel") + u' ';
}

// A 1920-wide view and text of 400×18 give a capsule of 424×32 at x 748 and y 24.
QRectF hintCapsuleRect(const QSizeF& view, const QSizeF& text) {
    const double width = text.width() + 2 * hintPaddingX;
    const double height = text.height() + 2 * hintPaddingY;
    return {(view.width() - width) * 0.5, hintBottomFromTop - height, width, height};
}

DrawView::DrawView(const QRect& frame, Completion completion)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      completion_(std::move(completion)) {
    // A translucent background with no system fill keeps undrawn areas see-through, and showing
    // the window does not activate it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(tr("Zandle: Draw New Fence"));
    setCursor(Qt::CrossCursor);
    setGeometry(frame);
}

void DrawView::setBackdrop(const QPixmap& backdrop) {
    backdrop_ = backdrop;
    update();
}

// Every press is accepted so it does not reach what lies under the overlay; buttons other than
// left and right do nothing more.
void DrawView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::RightButton) {
        report(DrawResult::cancelled());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A new left press restarts the rectangle at the press point, with zero size.
    start_ = current_ = pointOf(event);
    update();
}

void DrawView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Moves before a left press, or without the left button held, are ignored.
    if (!start_ || !(event->buttons() & Qt::LeftButton)) return;
    current_ = pointOf(event);
    update();
}

void DrawView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    current_ = pointOf(event);
    // start_ is passed as an optional, so drawResultOnRelease decides what a release without a
    // recorded press means.
    const DrawResult result = drawResultOnRelease(start_, *current_);
    // Clearing the start also stops paintRectangle from drawing the old rectangle.
    start_.reset();
    report(result);
}

void DrawView::report(const DrawResult& result) {
    if (!completion_) return;
    const Completion completion = completion_;  // it may detach this view
    completion(result);
}

void DrawView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces the whole window's pixels with the backdrop, or with full transparency,
    // instead of blending them with the previous frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop_.isNull())
        painter.fillRect(rect(), Qt::transparent);
    else
        painter.drawPixmap(rect(), backdrop_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHint(painter);
    paintRectangle(painter);
}

void DrawView::paintHint(QPainter& painter) const {
    const QFont font = hintFont();
    const QFontMetricsF metrics(font);
    const QString text = drawHintText();
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF capsule = hintCapsuleRect(QSizeF(size()), textSize);
    // A radius of half the height gives the capsule fully round ends.
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::black, hintBackgroundAlpha));
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The baseline is the capsule's top plus the vertical padding plus the font ascent.
    painter.drawText(QPointF(capsule.x() + hintPaddingX, capsule.y() + hintPaddingY + metrics.ascent()),
                     text);
}

void DrawView::paintRectangle(QPainter& painter) const {
    if (!start_ || !current_) return;
    const Rect r = rectBetween(*start_, *current_);
    const QRectF area(r.x, r.y, r.width, r.height);
    // The fill uses 12% and the outline 90% of the highlight colour's opacity.
    const QColor accent = palette().color(QPalette::Highlight);
    QPainterPath path;
    path.addRoundedRect(area, rectangleRadius, rectangleRadius);
    painter.fillPath(path, withAlpha(accent, rectangleFillAlpha));
    QPen pen(withAlpha(accent, rectangleStrokeAlpha), rectangleLineWidth);
    pen.setStyle(Qt::SolidLine);
    painter.strokePath(path, pen);
}

}  // namespace zandle
