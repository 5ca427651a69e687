/*
 * Shows an empty collection fence's placeholder and hands every drag event to a FenceDropReceiver
 * built from the fence id and store. The receiver's highlight callback is forwarded to
 * onDropHighlight when one is set. Painting uses paintEmptyFencePlaceholder with isPortal false,
 * the same call the grid makes. Mouse events are accepted so they stop here.
 */
#include "Zandle/Grid/EmptyFenceArea.h"

#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "Zandle/Grid/EmptyFencePlaceholder.h"
#include "Zandle/DragDrop/FenceDropReceiver.h"

namespace zandle {

EmptyFenceArea::EmptyFenceArea(Uuid fenceID, std::weak_ptr<FenceStore> store, QWidget* parent)
    : QWidget(parent), drops_(std::make_unique<FenceDropReceiver>(fenceID, std::move(store))) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
    drops_->onHighlight = [this](bool on) {
        if (onDropHighlight) onDropHighlight(on);
    };
    // What the placeholder says is what a screen reader says of the area.
    const QString text = QString::fromStdString(emptyFencePlaceholder(false).text);
    setAccessibleName(text);
    setAccessibleDescription(text);
}

// Defined here, where FenceDropReceiver is a complete type, because destroying the unique_ptr
// needs that type.
EmptyFenceArea::~EmptyFenceArea() = default;

void EmptyFenceArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A device ratio below 1 is clamped to 1.
    paintEmptyFencePlaceholder(painter, false, size(), std::max(1.0, devicePixelRatioF()));
}

void EmptyFenceArea::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void EmptyFenceArea::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
void EmptyFenceArea::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void EmptyFenceArea::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void EmptyFenceArea::dragEnterEvent(QDragEnterEvent* event) {
    drops_->enter(*event);
}
void EmptyFenceArea::dragMoveEvent(QDragMoveEvent* event) {
    drops_->move(*event);
}
void EmptyFenceArea::dragLeaveEvent(QDragLeaveEvent*) {
    drops_->leave();
}
void EmptyFenceArea::dropEvent(QDropEvent* event) {
    // The area holds no items, so the drop never names a target item.
    drops_->drop(*event, std::nullopt);
}

}  // namespace zandle
