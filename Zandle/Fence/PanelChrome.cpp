#include "Zandle/Fence/PanelChrome.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "Platform/Windows/ScreenSpace.h"
#include "Platform/Windows/Screens.h"
#include "Zandle/Fence/FenceFrames.h"
#include "Zandle/Fence/FencePanel.h"

namespace zandle {
namespace {

constexpr int gripSide = 22;
constexpr int standardGripInset = 4;
// The stroke ends, as distances from the grip's right and bottom edges.
constexpr std::array<std::pair<double, double>, 6> gripStrokeEnds{
    {{3, 2}, {2, 3}, {7, 2}, {2, 7}, {11, 2}, {2, 11}}};
// Half the pen, the glass's rim and its half-pixel inset.
constexpr double strokeMargin = 1.5;

}  // namespace

void showIf(QWidget& widget, bool shown) {
    if (widget.isHidden() == shown) widget.setVisible(shown);
}

int resizeGripInset(double cornerRadius) {
    const double r = std::max(0.0, cornerRadius);
    const auto fits = [r](int inset) {
        for (const auto& [fromRight, fromBottom] : gripStrokeEnds) {
            const double x = inset + fromRight, y = inset + fromBottom;
            if (x >= r || y >= r) continue;  // beside the straight edges, which are farther out
            if (std::hypot(r - x, r - y) > r - strokeMargin) return false;
        }
        return true;
    };
    int inset = standardGripInset;
    while (!fits(inset) && inset < int(r)) ++inset;
    return inset;
}

WindowDragHandle::WindowDragHandle(QWidget* parent) : QWidget(parent) {
    startSystemMove = [this](const QPoint& topLeft) {
        if (auto* panel = dynamic_cast<FencePanel*>(window())) return panel->startSystemMove(topLeft);
        window()->move(topLeft);
        QWindow* handle = window()->windowHandle();
        return handle && handle->startSystemMove();
    };
}

void WindowDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();  // a right click opens the surrounding context menu
        return;
    }
    const QPoint position = event->globalPosition().toPoint();
    const bool second = lastPressCounted_ &&
                        event->timestamp() - lastPressTime_ <= ulong(QApplication::doubleClickInterval()) &&
                        (position - lastPressPosition_).manhattanLength() < moveThreshold;
    lastPressTime_ = event->timestamp();
    lastPressPosition_ = position;
    lastPressCounted_ = !second;  // a third press starts a new pair
    if (second) {
        dragPending_ = false;
        manualDrag_ = false;
        if (onDoubleClick) onDoubleClick();
        return;
    }
    QWidget* panelWidget = window();
    panelWidget->raise();
    if (auto* panel = dynamic_cast<FencePanel*>(panelWidget); panel && panel->onRaise) panel->onRaise();
    dragPending_ = true;
    manualDrag_ = false;
    pressOffset_ = position - panelWidget->pos();
}

// Qt delivers the second press of a double-click as this event instead of a press.
void WindowDragHandle::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    lastPressCounted_ = false;
    dragPending_ = false;
    manualDrag_ = false;
    if (onDoubleClick) onDoubleClick();
}

// The window manager's move starts once the pointer has really moved with the button held: a
// move requested for a plain click would wait for a release that has already happened and
// swallow the next click. The window first catches up with the pointer, so that the distance
// below the threshold is not lost: the point under the pointer stays the one that was pressed.
void WindowDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint position = event->globalPosition().toPoint();
    if (dragPending_ && (position - lastPressPosition_).manhattanLength() >= moveThreshold) {
        dragPending_ = false;
        manualDrag_ = !(startSystemMove && startSystemMove(position - pressOffset_));
    }
    if (manualDrag_) window()->move(position - pressOffset_);
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent*) {
    dragPending_ = false;
    manualDrag_ = false;
}

ChromeButton::ChromeButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFixedSize(18, 18);
    setIconSize(QSize(12, 12));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

// The icon as a tool button draws it: the pixmap for this screen's pixel ratio, the hovered
// ("active") variant under the pointer, centred.
void ChromeButton::paintEvent(QPaintEvent*) {
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : underMouse() ? QIcon::Active : QIcon::Normal;
    const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
    if (pixmap.isNull()) return;
    QPainter painter(this);
    const QSize shown = pixmap.deviceIndependentSize().toSize();
    painter.drawPixmap(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), pixmap);
}

ResizeGripHandle::ResizeGripHandle(const Screens& screens, QWidget* parent)
    : QWidget(parent), screens_(screens) {
    setCursor(Qt::SizeFDiagCursor);
    setFixedSize(gripSide, gripSide);
}

Rect ResizeGripHandle::windowFrame() const {
    return documentFromQt(toRect(window()->geometry()), screens_.primaryQtGeometry());
}

Point ResizeGripHandle::mouseLocation(const QPoint& globalPosition) const {
    return documentPointFromQt(globalPosition, screens_.primaryQtGeometry());
}

// Three strokes from the bottom edge to the right edge, 2 points in from the corner.
void paintResizeGripStrokes(QPainter& painter, QSizeF size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgbF(1, 1, 1, 0.55f), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double w = size.width(), h = size.height();
    QPainterPath path;
    for (double d : {3.0, 7.0, 11.0}) {
        path.moveTo(w - d, h - 2);
        path.lineTo(w - 2, h - d);
    }
    painter.drawPath(path);
    painter.restore();
}

namespace {

// Every grip looks the same, so its strokes are painted once per pixel ratio into a picture that
// each grip copies: stroking round caps in every window would leave the stroker's buffers in each
// window's paint engine. A premultiplied picture copied over the glass gives the very pixels the
// strokes painted there would (main thread only).
const QImage& gripPicture(int scale) {
    static std::vector<std::pair<int, QImage>> pictures;
    for (const auto& [s, picture] : pictures)
        if (s == scale) return picture;
    QImage picture(gripSide * scale, gripSide * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        paintResizeGripStrokes(painter, QSizeF(gripSide, gripSide));
    }
    // A copy without the paint engine the painting left on the picture.
    pictures.emplace_back(scale, picture.copy());
    return pictures.back().second;
}

}  // namespace

void ResizeGripHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture is copied pixel for pixel only where it lands on whole pixels at a whole pixel
    // ratio; anywhere else the strokes are painted where they are.
    const QTransform t = painter.deviceTransform();
    const double scale = t.m11();
    const bool wholePixels = t.type() <= QTransform::TxScale && scale == t.m22() && scale >= 1 &&
                             scale == std::round(scale) && t.dx() == std::round(t.dx()) &&
                             t.dy() == std::round(t.dy());
    if (!wholePixels || size() != QSize(gripSide, gripSide)) {
        paintResizeGripStrokes(painter, size());
        return;
    }
    painter.drawImage(QPointF(0, 0), gripPicture(int(scale)));
}

void ResizeGripHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    window()->raise();
    startFrame_ = windowFrame();
    startMouse_ = mouseLocation(event->globalPosition().toPoint());
}

void ResizeGripHandle::mouseMoveEvent(QMouseEvent* event) {
    const auto frame = FenceFrames::gripFrame(
        startFrame_, startMouse_, mouseLocation(event->globalPosition().toPoint()), minimumFenceSize);
    if (!frame) return;
    window()->setGeometry(toQRect(qtFromDocument(*frame, screens_.primaryQtGeometry())));
}

void ResizeGripHandle::mouseReleaseEvent(QMouseEvent*) {
    startFrame_ = Rect{};
}

}  // namespace zandle
