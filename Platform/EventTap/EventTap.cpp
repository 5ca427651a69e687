#include "Platform/EventTap/EventTap.h"

#include "Platform/DesktopShell/XcbConnection.h"
#include "Platform/EventTap/XcbEventTap.h"

namespace zandle {

std::unique_ptr<EventTap> makeEventTap() {
#ifndef __APPLE__
    if (std::unique_ptr<XcbConnection> connection = XcbConnection::open())
        return std::make_unique<XcbEventTap>(std::move(connection));
#endif
    return std::make_unique<NoEventTap>();
}

}  // namespace zandle
