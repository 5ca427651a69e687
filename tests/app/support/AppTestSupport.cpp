#include "tests/app/support/AppTestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/Windows/WindowSystem.h"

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

FakeAppServices fakeAppServices(const std::filesystem::path& home) {
    FakeAppServices fake;
    AppServices& services = fake.services;
    services.mainQueue = std::make_shared<QtMainQueue>();
    services.folders = SystemFolders{home / "data", home / "Desktop"};
    auto icons = std::make_unique<FakeDesktopIcons>();
    fake.desktopIcons = icons.get();
    services.desktopIcons = std::move(icons);
    auto screens = std::make_unique<FakeScreens>();
    fake.screens = screens.get();
    services.screens = std::move(screens);
    services.windowSystem = std::make_unique<NoWindowSystem>();
    auto prompts = std::make_unique<FakePrompts>();
    fake.prompts = prompts.get();
    services.prompts = std::move(prompts);
    return fake;
}

}  // namespace zandle::test
