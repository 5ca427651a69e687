#pragma once

#include <chrono>
#include <functional>

namespace zandle::test {

// The one QApplication of a test process (offscreen platform), made on first use.
void ensureApplication();

// Runs the Qt event loop until `predicate` holds or `timeout` passes; returns whether it held.
bool runEventsUntil(const std::function<bool()>& predicate,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// Runs the events that are already due, without waiting for more.
void drainEvents();

}  // namespace zandle::test
