/*
 * Builds the XInput pointer monitor, whose window queries use the connection XcbConnection::open
 * gives, or the do-nothing monitor when there is none.
 */
#include "Platform/PointerMonitor/PointerMonitor.h"

#include "Platform/Xcb/XcbConnection.h"
#include "Platform/PointerMonitor/XInputPointerMonitor.h"

namespace zandle {

std::unique_ptr<PointerMonitor> makePointerMonitor() {
    if (std::unique_ptr<XcbConnection> connection = XcbConnection::open())
        return std::make_unique<XInputPointerMonitor>(std::move(connection));
    return std::make_unique<NoPointerMonitor>();
}

}  // namespace zandle
