#include "tests/platform/support/QtTestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace zandle::test {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "zandle-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down by static destructors outlives the Qt state it
    // needs and crashes the test process at exit.
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

bool runEventsUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    bool expired = false;
    QTimer deadline;  // wakes the blocked loop when time is up
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(timeout);
    while (!predicate()) {
        if (expired) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void drainEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace zandle::test
