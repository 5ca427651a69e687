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
// run at the same time as each other. A thread is started only when a task finds every thread
// busy, up to `threadCount`: a queue nobody gives work to costs no thread. Destruction runs every
// task already queued, then joins.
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
        unsigned waiting = 0;  // threads ready for a task
        bool stopping = false;
        std::vector<std::thread> threads;
    };
    static void workerLoop(const std::shared_ptr<State>& state);

    unsigned threadCount_;
    std::shared_ptr<State> state_;
};

}  // namespace zandle
