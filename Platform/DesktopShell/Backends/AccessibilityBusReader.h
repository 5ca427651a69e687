#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/DesktopShell/Backends/AccessibleDesktopItems.h"

namespace zandle {

// The children of a program's desktop windows as it shows them on the accessibility bus (AT-SPI
// over D-Bus), found through the session bus's org.a11y.Bus. The program is the process `pid` on
// the bus, or, with no pid known, the application called `applicationName`. Blocking, from any
// thread; every call shares one deadline `timeout`, after which what was read so far is returned.
// Nothing when there is no session bus, no accessibility bus or the program is not on it: neither
// bus is ever started for this, and nothing is logged.
std::vector<AccessibleItem> readAccessibleDesktopItems(std::uint32_t pid, const std::string& applicationName,
                                                       std::chrono::milliseconds timeout);

}  // namespace zandle
