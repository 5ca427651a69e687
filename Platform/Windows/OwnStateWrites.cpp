#include "Platform/Windows/OwnStateWrites.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <algorithm>

namespace zandle {

OwnStateWrites::OwnStateWrites(std::uint32_t stateAtom) : stateAtom_(stateAtom) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
}

OwnStateWrites::~OwnStateWrites() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void OwnStateWrites::wrote(std::uint32_t window, unsigned int sequence) {
    if (stateAtom_ == XCB_ATOM_NONE) return;
    // Events carry the low 16 bits of the request number.
    pending_.emplace_back(window, static_cast<std::uint16_t>(sequence));
}

bool OwnStateWrites::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (pending_.empty() || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Sent events (the high bit) come from other clients, never from a write of ours.
    if (event->response_type != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->atom != stateAtom_ || notify->state != XCB_PROPERTY_NEW_VALUE) return false;
    const auto found = std::find(pending_.begin(), pending_.end(), std::pair{notify->window, notify->sequence});
    if (found == pending_.end()) return false;
    pending_.erase(found);
    return true;
}

}  // namespace zandle
