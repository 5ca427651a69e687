#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zandle {

// A concurrent background queue: a small pool of threads taking tasks in FIFO order; tasks may
// run at the same time as each other. Destruction runs every task already queued, then joins.
class WorkQueue {
public:
    using Task = std::function<void()>;

    explicit WorkQueue(unsigned threadCount = 4);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void async(Task task);
    // Blocks until every task queued so far has finished (for tests and orderly shutdown).
    void waitUntilIdle();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Task> tasks;
        unsigned running = 0;
        bool stopping = false;
    };
    static void workerLoop(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};

}  // namespace zandle
