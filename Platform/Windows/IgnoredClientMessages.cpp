#include "Platform/Windows/IgnoredClientMessages.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <algorithm>

namespace zandle {

IgnoredClientMessages::IgnoredClientMessages(std::vector<std::uint32_t> types) : types_(std::move(types)) {
    types_.erase(std::remove(types_.begin(), types_.end(), std::uint32_t(XCB_ATOM_NONE)), types_.end());
    if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
}

IgnoredClientMessages::~IgnoredClientMessages() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool IgnoredClientMessages::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* clientMessage = static_cast<const xcb_client_message_event_t*>(message);
    return std::find(types_.begin(), types_.end(), clientMessage->type) != types_.end();
}

}  // namespace zandle
