/*
 * post and postAfter push timed entries onto a mutex-guarded min-heap, ordered by due time and
 * then by sequence, and wake any waiter. runOne, driven by runFor and runUntil on the owning
 * thread, waits on the condition variable until the earliest entry is due or the deadline passes.
 * It then pops that entry and runs it outside the lock unless its handle was cancelled.
 */
#include "ZandleCore/Runtime/EventLoop.h"

namespace zandle {

EventLoop::EventLoop() : owner_(std::this_thread::get_id()) {}

void EventLoop::post(Task task) {
    enqueue(Clock::now(), std::move(task));
}

TaskHandle EventLoop::postAfter(Duration delay, Task task) {
    return enqueue(Clock::now() + delay, std::move(task));
}

bool EventLoop::isCurrent() const {
    return std::this_thread::get_id() == owner_;
}

TaskHandle EventLoop::enqueue(Clock::time_point due, Task task) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        // The ever-growing sequence keeps tasks with equal due times in the order they were
        // posted.
        entries_.push(Entry{due, nextSequence_++, std::move(task), cancelled});
    }
    wake_.notify_all();
    return TaskHandle(cancelled);
}

std::size_t EventLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

bool EventLoop::runOne(Clock::time_point deadline) {
    Entry entry;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto now = Clock::now();
            if (!entries_.empty() && entries_.top().due <= now) break;
            if (now >= deadline) return false;
            const auto wakeAt = entries_.empty() ? deadline : std::min(deadline, entries_.top().due);
            wake_.wait_until(lock, wakeAt);
        }
        entry = entries_.top();
        entries_.pop();
    }
    // The task runs after the lock is released, so it may post further tasks. A cancelled entry is
    // still popped and counts as run.
    if (!entry.cancelled->load()) entry.task();
    return true;
}

void EventLoop::runFor(Duration duration) {
    const auto deadline = Clock::now() + duration;
    while (runOne(deadline)) {
    }
}

bool EventLoop::runUntil(const std::function<bool()>& predicate, Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    // Checked before anything runs, so a predicate that already holds returns at once.
    if (predicate()) return true;
    while (runOne(deadline))
        if (predicate()) return true;
    return predicate();
}

}  // namespace zandle
