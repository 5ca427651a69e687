#pragma once

#include <memory>

#include "ZandleCore/Runtime/MainQueue.h"

class QObject;

namespace zandle {

// The core's main queue on the Qt event loop of the thread that creates it. post() and
// postAfter() are safe from any thread; delayed tasks run from single-shot timers on the main
// thread. A cancelled task's timer still fires once and then does nothing (the handle is only a
// flag), so a burst of re-armed tasks ends in quiet once the last one is due.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void post(Task task) override;
    TaskHandle postAfter(Duration delay, Task task) override;
    bool isCurrent() const override;

private:
    std::unique_ptr<QObject> context_;  // lives on the main thread; tasks die with it
};

}  // namespace zandle
