#include "Platform/Dispatch/QtMainQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

namespace zandle {

QtMainQueue::QtMainQueue() : context_(std::make_unique<QObject>()) {}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::post(Task task) {
    QMetaObject::invokeMethod(
        context_.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

TaskHandle QtMainQueue::postAfter(Duration delay, Task task) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
    QObject* context = context_.get();
    // The timer is made on the main thread whatever thread asks, since a timer belongs to one. It
    // is Qt's own single-shot timer, not a child of the context: a task may hold the last
    // reference to this queue, whose context must then not delete the timer that is releasing it.
    post([context, cancelled, ms, task = std::move(task)]() mutable {
        if (cancelled->load()) return;
        QTimer::singleShot(std::chrono::milliseconds(std::max<long long>(0, ms)),
                           ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer, context,
                           [cancelled, task = std::move(task)] {
                               if (!cancelled->load()) task();
                           });
    });
    return TaskHandle(cancelled);
}

bool QtMainQueue::isCurrent() const {
    return QThread::currentThread() == context_->thread();
}

}  // namespace zandle
