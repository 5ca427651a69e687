#include "ZandleCore/Runtime/WorkQueue.h"

#include <algorithm>

namespace zandle {

WorkQueue::WorkQueue(unsigned threadCount) : state_(std::make_shared<State>()) {
    threadCount = std::max(1u, threadCount);
    for (unsigned i = 0; i < threadCount; ++i) threads_.emplace_back([state = state_] { workerLoop(state); });
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // The last owner can be released on one of our own workers (a task that held it); joining
    // from there would wait on itself, so the workers are left to finish the queue on their own.
    const auto self = std::this_thread::get_id();
    const bool onWorker =
        std::any_of(threads_.begin(), threads_.end(), [&](auto& t) { return t.get_id() == self; });
    for (auto& thread : threads_) {
        if (onWorker)
            thread.detach();
        else
            thread.join();
    }
}

void WorkQueue::async(Task task) {
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->wake.notify_one();
}

void WorkQueue::waitUntilIdle() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->tasks.empty() && state_->running == 0; });
}

void WorkQueue::workerLoop(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
        if (state->tasks.empty()) return;  // stopping and drained
        Task task = std::move(state->tasks.front());
        state->tasks.pop_front();
        ++state->running;
        lock.unlock();
        task();
        task = nullptr;  // release captures before reporting idle
        lock.lock();
        --state->running;
        if (state->tasks.empty() && state->running == 0) state->idle.notify_all();
    }
}

}  // namespace zandle
