/*
 * Runs document writes on one thread, started by the first submit, with a one-slot mailbox: submit
 * overwrites waiting_, run takes it, runs it unlocked with writing_ set and counts it in
 * finished_, and the destructor's stopping_ flag ends run only once the slot is empty.
 */
#include "ZandleCore/Store/DocumentWriter.h"

#include <utility>

namespace zandle {

DocumentWriter::~DocumentWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DocumentWriter::submit(Write write) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(write);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void DocumentWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

std::uint64_t DocumentWriter::finishedCount() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void DocumentWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;  // stopping, with nothing left to write
        Write write = std::exchange(waiting_, nullptr);
        writing_ = true;
        lock.unlock();
        write();
        write = nullptr;  // whatever it holds goes before the write counts as finished
        lock.lock();
        writing_ = false;
        ++finished_;
        // Only when no newer write arrived meanwhile; waitUntilIdle also checks writing_, already
        // false here.
        if (!waiting_) idle_.notify_all();
    }
}

}  // namespace zandle
