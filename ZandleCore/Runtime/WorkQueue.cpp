#include "ZandleCore/Runtime/WorkQueue.h"

#include <algorithm>

namespace zandle {

WorkQueue::WorkQueue(unsigned threadCount)
    : threadCount_(std::max(1u, threadCount)), state_(std::make_shared<State>()) {}

WorkQueue::~WorkQueue() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        threads.swap(state_->threads);
    }
    state_->wake.notify_all();
    // The last owner can be released on one of our own workers (a task that held it); joining
    // from there would wait on itself, so the workers are left to finish the queue on their own.
    const auto self = std::this_thread::get_id();
    const bool onWorker =
        std::any_of(threads.begin(), threads.end(), [&](auto& t) { return t.get_id() == self; });
    for (auto& thread : threads) {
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
        // Every task queued and not yet taken needs a ready thread of its own, as far as the
        // pool allows; a stopping queue keeps the threads it has, which drain what is left.
        if (!state_->stopping && state_->waiting < state_->tasks.size() &&
            state_->threads.size() < threadCount_) {
            state_->threads.emplace_back([state = state_] { workerLoop(state); });
            ++state_->waiting;  // counted now, so that the next task does not start another
            return;
        }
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
        if (state->tasks.empty()) {  // stopping and drained
            --state->waiting;
            return;
        }
        Task task = std::move(state->tasks.front());
        state->tasks.pop_front();
        --state->waiting;
        ++state->running;
        lock.unlock();
        task();
        task = nullptr;  // release captures before reporting idle
        lock.lock();
        --state->running;
        ++state->waiting;
        if (state->tasks.empty() && state->running == 0) state->idle.notify_all();
    }
}

}  // namespace zandle
