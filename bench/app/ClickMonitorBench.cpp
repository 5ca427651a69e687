// Main-thread CPU per left mouse-down of the desktop double-click monitor with 50 windows open,
// against a baseline that only hears the same raw clicks (the event read and the pointer
// position every listener pays), interleaved in blocks: monitor, baseline, monitor, … Then the
// number of times the main thread woke while no input arrived. Needs an X server with a window
// manager; run it through click-monitor.sh.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/Xcb/XcbConnection.h"
#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/PointerMonitor/PointerMonitor.h"
#include "Platform/HotKeys/HotKeyService.h"
#include "Platform/Windows/QtScreens.h"
#include "Zandle/Input/DesktopClickMonitor.h"
#include "Zandle/Input/HotKeyManager.h"

extern char** environ;

namespace zandle {
namespace {

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts the window-list reads of the monitor: one per click it handled.
class CountingPointerMonitor final : public PointerMonitor {
public:
    explicit CountingPointerMonitor(PointerMonitor& pointer) : pointer_(pointer) {}
    bool isAvailable() override { return pointer_.isAvailable(); }
    bool start(MouseDownHandler handler) override { return pointer_.start(std::move(handler)); }
    void stop() override { pointer_.stop(); }
    bool isRunning() const override { return pointer_.isRunning(); }
    std::optional<std::vector<ListedWindow>> windowList() override {
        ++reads;
        auto windows = pointer_.windowList();
        if (windows) listed = windows->size();
        return windows;
    }
    std::optional<ActiveWindow> activeWindow() override { return pointer_.activeWindow(); }
    std::chrono::milliseconds doubleClickInterval() override { return pointer_.doubleClickInterval(); }
    long reads = 0;
    std::size_t listed = 0;

private:
    PointerMonitor& pointer_;
};

// 50 small windows on a connection of their own, in the left half of the screen.
std::unique_ptr<XcbConnection> openWindows(int count) {
    auto connection = XcbConnection::openOwn();
    xcb_connection_t* c = connection->get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid()) + 1;  // not "this process"
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t values[] = {screen->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 20 + (i % 10) * 60,
                          20 + (i / 10) * 90, 50, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        const char wmClass[] = "bench\0Bench";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection->atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, window);
    }
    xcb_flush(c);
    return connection;
}

std::size_t managedWindows(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    auto* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, connection.root(), connection.atom("_NET_CLIENT_LIST_STACKING"),
                         XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    const std::size_t n = reply ? std::size_t(xcb_get_property_value_length(reply)) / 4 : 0;
    std::free(reply);
    return n;
}

// `count` left clicks, alternating between two points 60 pixels apart (so none pair into a
// double-click), on empty desktop right of the windows; sent by xdotool as a user's would be.
pid_t sendClicks(int count) {
    std::vector<std::string> args{"xdotool"};
    for (int i = 0; i < count; ++i) {
        // A short pause per click, as a hand leaves: the position is read when the click is heard.
        for (const char* word : {"mousemove", i % 2 ? "1100" : "1160", "400", "click", "1", "sleep", "0.005"})
            args.push_back(word);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

// Waits for events (never spins) until `done`; a timer at the deadline ends a wait that lasts.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Block {
    double cpu = 0;
    long clicks = 0;
};

// One block: start the clicks, handle them until `handled()` has grown by `count`.
bool runBlock(int count, const std::function<long()>& handled, Block& total) {
    const long before = handled();
    const double cpu = threadCpuSeconds();
    const pid_t sender = sendClicks(count);
    if (!sender) return false;
    const bool ok = runUntil([&] { return handled() - before >= count; }, 60000);
    total.cpu += threadCpuSeconds() - cpu;
    total.clicks += handled() - before;
    int status = 0;
    waitpid(sender, &status, 0);
    return ok;
}

int run(int rounds, int perBlock, int windowCount, int idleSeconds) {
    auto windows = openWindows(windowCount);
    if (!runUntil([&] { return managedWindows(*windows) >= std::size_t(windowCount); }, 20000)) {
        std::fprintf(stderr, "the window manager did not list the %d windows\n", windowCount);
        return 1;
    }
    auto mainQueue = std::make_shared<QtMainQueue>();
    QtScreens screens;
    std::unique_ptr<PointerMonitor> realPointer = makePointerMonitor();
    if (!realPointer->isAvailable()) {
        std::fprintf(stderr, "no XInput 2\n");
        return 1;
    }
    CountingPointerMonitor pointer(*realPointer);
    DesktopClickMonitor monitor(
        pointer, screens, mainQueue, [] { return NoDesktopShell().desktopWindowIdentity(); },
        static_cast<std::int32_t>(getpid()));
    long toggles = 0;
    monitor.onCleanToggle = [&] { ++toggles; };
    long baselineClicks = 0;

    Block withMonitor, baseline;
    for (int round = 0; round < rounds; ++round) {
        monitor.start();
        if (!runBlock(
                perBlock, [&] { return pointer.reads; }, withMonitor))
            return 1;
        monitor.stop();
        realPointer->start([&](Point, double) { ++baselineClicks; });
        if (!runBlock(
                perBlock, [&] { return baselineClicks; }, baseline))
            return 1;
        realPointer->stop();
    }
    const double monitorMs = withMonitor.cpu * 1000 / double(withMonitor.clicks);
    const double baselineMs = baseline.cpu * 1000 / double(baseline.clicks);
    std::printf("windows listed per click: %zu\n", pointer.listed);
    std::printf("monitor:  %ld clicks, %.4f ms main-thread CPU per click (goal <= 0.5 ms)\n",
                withMonitor.clicks, monitorMs);
    std::printf("baseline: %ld clicks, %.4f ms main-thread CPU per click (raw event and pointer only)\n",
                baseline.clicks, baselineMs);
    std::printf("ratio monitor / baseline: %.2f\n", monitorMs / baselineMs);
    std::printf("double-clicks toggled (expected 0): %ld\n", toggles);

    // Idle: the monitor and both hot keys live, no input. Every wake-up of the main thread counts.
    std::unique_ptr<HotKeyService> keys = makeHotKeyService();
    HotKeyManager hotKeys(*keys, mainQueue);
    hotKeys.registerSlot(HotKeyManager::Slot::cleanDesktop,
                         {keysyms::f, KeyModifiers::control | KeyModifiers::alt}, [] {});
    hotKeys.registerSlot(HotKeyManager::Slot::drawFence,
                         {keysyms::n, KeyModifiers::control | KeyModifiers::alt}, [] {});
    monitor.start();
    QCoreApplication::processEvents();
    long wakeUps = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     [&] { ++wakeUps; });
    const double idleCpu = threadCpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    wakeUps -= 1;  // the timer that ends the idle time
    std::printf("idle %d s with the monitor and hot keys on: %ld wake-ups, %.3f ms CPU (goal 0 wake-ups)\n",
                idleSeconds, wakeUps, (threadCpuSeconds() - idleCpu) * 1000);
    return 0;
}

}  // namespace
}  // namespace zandle

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int perBlock = argc > 2 ? std::atoi(argv[2]) : 100;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;
    return zandle::run(rounds, perBlock, 50, idleSeconds);
}
