#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace zandle {

// A handle on a delayed task; cancel() keeps it from running if it has not run yet.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}

    void cancel() {
        if (cancelled_) cancelled_->store(true);
    }
    bool isValid() const { return static_cast<bool>(cancelled_); }
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// The main thread, as the core sees it. post() and postAfter() may be called from any thread;
// the tasks run on the main thread in order of their due time (FIFO among equals).
class MainQueue {
public:
    using Task = std::function<void()>;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~MainQueue() = default;
    virtual void post(Task task) = 0;
    virtual TaskHandle postAfter(Duration delay, Task task) = 0;
    virtual bool isCurrent() const = 0;
};

}  // namespace zandle
