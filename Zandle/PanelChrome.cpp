#include "Zandle/PanelChrome.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "Platform/Windows/ScreenSpace.h"
#include "Platform/Windows/Screens.h"
#include "Zandle/FenceFrames.h"
#include "Zandle/FencePanel.h"

namespace zandle {
namespace {

constexpr int moveThreshold = 3;  // pixels, Manhattan distance from the press

}  // namespace

WindowDragHandle::WindowDragHandle(QWidget* parent) : QWidget(parent) {}

void WindowDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();  // a right click opens the surrounding context menu
        return;
    }
    const QPoint position = event->globalPosition().toPoint();
    const bool second =
        lastPressCounted_ &&
        event->timestamp() - lastPressTime_ <= ulong(QApplication::doubleClickInterval()) &&
        (position - lastPressPosition_).manhattanLength() <= QApplication::startDragDistance();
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
// swallow the next click. The window follows the pointer from there on, so the threshold is
// kept small.
void WindowDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint position = event->globalPosition().toPoint();
    if (dragPending_ &&
        (position - lastPressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        dragPending_ = false;
        QWindow* handle = window()->windowHandle();
        manualDrag_ = !(handle && handle->startSystemMove());
    }
    if (manualDrag_) window()->move(position - pressOffset_);
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent*) {
    dragPending_ = false;
    manualDrag_ = false;
}

ResizeGripHandle::ResizeGripHandle(const Screens& screens, QWidget* parent)
    : QWidget(parent), screens_(screens) {
    setCursor(Qt::SizeFDiagCursor);
    setFixedSize(22, 22);
}

Rect ResizeGripHandle::windowFrame() const {
    return documentFromQt(toRect(window()->geometry()), screens_.primaryQtGeometry());
}

Point ResizeGripHandle::mouseLocation(const QPoint& globalPosition) const {
    return documentPointFromQt(globalPosition, screens_.primaryQtGeometry());
}

// Three strokes from the bottom edge to the right edge, 2 points in from the corner.
void ResizeGripHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgbF(1, 1, 1, 0.55f), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double w = width(), h = height();
    QPainterPath path;
    for (double d : {3.0, 7.0, 11.0}) {
        path.moveTo(w - d, h - 2);
        path.lineTo(w - 2, h - d);
    }
    painter.drawPath(path);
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
