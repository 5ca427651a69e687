/*
 * Applies the idle settings on every call, but connects the cache-clearing handler at most once
 * per event dispatcher.
 */
#include "Zandle/Widgets/IdleQuiet.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPixmapCache>
#include <QThreadPool>
#include <QVariant>

namespace zandle {

void keepIdleQuiet() {
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    QPixmapCache::setCacheLimit(pixmapCacheLimitKiB);
    QCoreApplication* application = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = application ? application->eventDispatcher() : nullptr;
    // A flag property on the dispatcher stops repeated calls from adding a second handler; with no
    // application or dispatcher, only the pool and cache limit are set.
    if (!dispatcher || dispatcher->property("zandleIdleQuiet").toBool()) return;
    dispatcher->setProperty("zandleIdleQuiet", true);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, application,
                     [] { QPixmapCache::clear(); });
}

}  // namespace zandle
