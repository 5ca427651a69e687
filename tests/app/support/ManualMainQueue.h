#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "ZandleCore/Runtime/MainQueue.h"

namespace zandle::test {

// A main queue on a clock of the test's own: tasks run only in runDue() or advance(), so delays
// are exact and nothing depends on the machine's speed.
class ManualMainQueue final : public MainQueue {
public:
    void post(Task task) override { postAfter(Duration::zero(), std::move(task)); }
    TaskHandle postAfter(Duration delay, Task task) override {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        entries_.push_back({now_ + delay, sequence_++, std::move(task), cancelled});
        return TaskHandle(cancelled);
    }
    bool isCurrent() const override { return true; }

    // Runs every task due by now, including ones they post that are due as well.
    void runDue() {
        for (;;) {
            auto due = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (due == entries_.end() || due->due > now_) return;
            Entry entry = std::move(*due);
            entries_.erase(due);
            if (!entry.cancelled->load()) entry.task();
        }
    }
    void advance(Duration by) {
        now_ += by;
        runDue();
    }
    std::size_t pendingCount() const {
        return std::count_if(entries_.begin(), entries_.end(),
                             [](const Entry& e) { return !e.cancelled->load(); });
    }

private:
    struct Entry {
        Duration due;
        std::uint64_t sequence;
        Task task;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    Duration now_{};
    std::uint64_t sequence_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace zandle::test
