#pragma once

#include <chrono>
#include <cstdint>

namespace zandle {

// Blocks until process `pid` has ended (a zombie counts as ended) or `timeout` has passed; says
// whether it ended. Woken by the process's end itself (a pidfd), not by a clock.
bool waitForProcessExit(std::uint32_t pid, std::chrono::milliseconds timeout);

}  // namespace zandle
