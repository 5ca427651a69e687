#include "Zandle/DragDrop/FenceDropReceiver.h"

#include <QDropEvent>
#include <QMimeData>

#include "Zandle/DragDrop/FenceDrop.h"

namespace zandle {

FenceDropReceiver::FenceDropReceiver(Uuid fenceID, std::weak_ptr<FenceStore> store)
    : fenceID_(fenceID), store_(std::move(store)) {}

void FenceDropReceiver::setHighlight(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    if (onHighlight) onHighlight(on);
}

void FenceDropReceiver::enter(QDragEnterEvent& event) {
    // Decided once per drag: the payload does not change while it moves, and asking an outside
    // drag source for its types costs a round trip.
    taken_ = event.mimeData() && FenceDrop::offersAcceptedType(*event.mimeData());
    if (!taken_) {
        event.ignore();
        return;
    }
    event.acceptProposedAction();
    setHighlight(true);
}

void FenceDropReceiver::move(QDragMoveEvent& event) {
    if (!taken_) {
        event.ignore();
        return;
    }
    event.acceptProposedAction();
}

void FenceDropReceiver::leave() {
    setHighlight(false);
}

void FenceDropReceiver::drop(QDropEvent& event, std::optional<Uuid> before) {
    setHighlight(false);
    if (event.mimeData() && FenceDrop(store_).handleDrop(*event.mimeData(), fenceID_, before))
        event.acceptProposedAction();
    else
        event.ignore();
}

}  // namespace zandle
