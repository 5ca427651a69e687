#include "Platform/Dispatch/PooledThreads.h"

#include <QThreadPool>

namespace zandle {

void keepPooledThreadsForTheRun() {
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

}  // namespace zandle
