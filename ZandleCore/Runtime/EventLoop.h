#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "ZandleCore/Runtime/MainQueue.h"

namespace zandle {

// A plain main loop for tests and command-line tools. The thread that creates it is its main
// thread; runFor/runUntil must be called there.
class EventLoop final : public MainQueue {
public:
    using Clock = std::chrono::steady_clock;

    EventLoop();

    void post(Task task) override;
    TaskHandle postAfter(Duration delay, Task task) override;
    bool isCurrent() const override;

    Clock::time_point now() const { return Clock::now(); }

    // Runs due tasks until `duration` has passed.
    void runFor(Duration duration);
    // Runs due tasks until `predicate` holds (checked after each task) or `timeout` passes.
    // Returns whether the predicate held.
    bool runUntil(const std::function<bool()>& predicate, Duration timeout);

    std::size_t pendingCount() const;

private:
    struct Entry {
        Clock::time_point due;
        std::uint64_t sequence;
        Task task;
        std::shared_ptr<std::atomic<bool>> cancelled;
        bool operator>(const Entry& other) const {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };
    TaskHandle enqueue(Clock::time_point due, Task task);
    // Waits until the first task is due or `deadline`; runs at most one task. Returns false
    // when nothing ran before the deadline.
    bool runOne(Clock::time_point deadline);

    std::thread::id owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> entries_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace zandle
