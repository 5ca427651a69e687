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
    // The timer is made on the main thread whatever thread asks, since a QTimer belongs to one.
    post([context, cancelled, ms, task = std::move(task)]() mutable {
        if (cancelled->load()) return;
        auto* timer = new QTimer(context);
        timer->setSingleShot(true);
        timer->setTimerType(ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        QObject::connect(timer, &QTimer::timeout, context, [timer, cancelled, task = std::move(task)] {
            timer->deleteLater();
            if (!cancelled->load()) task();
        });
        timer->start(static_cast<int>(std::max<long long>(0, ms)));
    });
    return TaskHandle(cancelled);
}

bool QtMainQueue::isCurrent() const {
    return QThread::currentThread() == context_->thread();
}

}  // namespace zandle
