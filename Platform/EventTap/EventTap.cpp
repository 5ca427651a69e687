#include "Platform/EventTap/EventTap.h"

#include "Platform/Xcb/XcbConnection.h"
#include "Platform/EventTap/XcbEventTap.h"

namespace zandle {

std::unique_ptr<EventTap> makeEventTap() {
    if (std::unique_ptr<XcbConnection> connection = XcbConnection::open())
        return std::make_unique<XcbEventTap>(std::move(connection));
    return std::make_unique<NoEventTap>();
}

}  // namespace zandle
