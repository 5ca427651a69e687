// Start-up to every window painted: Zandle with 20 fences against a bare Qt program that shows
// 20 frameless translucent windows. Each iteration starts a fresh process (this binary in one of
// its two child modes), timed from the spawn to the child's report that every window received
// its first paint; the child's peak RSS comes from wait4. Needs an X display with a compositor:
// run bench/app/startup.sh.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Platform/Windows/GlassLayer.h"
#include "Zandle/PlatformServices.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/SystemFolders.h"

extern char** environ;

namespace {

constexpr int windowCount = 20;
std::string selfPath;

// Reports (once) on stdout when `count` distinct top-level windows have had a paint event.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(bool (*counts)(QWidget*)) : counts_(counts) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && counts_(widget)) painted_.insert(widget->window());
            if (int(painted_.size()) >= windowCount) {
                reported_ = true;
                // After this paint has been flushed to the server.
                QTimer::singleShot(0, [] {
                    std::printf("painted\n");
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
        }
        return false;
    }

private:
    bool (*counts_)(QWidget*);
    std::set<QWidget*> painted_;
    bool reported_ = false;
};

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 18, 18);
        p.fillPath(path, QColor(64, 158, 255, 140));
    }
};

int runBare(int argc, char** argv) {
    QApplication app(argc, argv);
    PaintCounter counter([](QWidget* w) { return dynamic_cast<BareWindow*>(w) != nullptr; });
    app.installEventFilter(&counter);
    std::vector<std::unique_ptr<BareWindow>> windows;
    for (int i = 0; i < windowCount; ++i) {
        windows.push_back(std::make_unique<BareWindow>());
        windows.back()->setGeometry(20 + (i % 5) * 280, 20 + (i / 5) * 210, 260, 190);
        windows.back()->show();
    }
    return app.exec();
}

int runZandle(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    PaintCounter counter([](QWidget* w) { return dynamic_cast<zandle::GlassLayer*>(w) != nullptr; });
    app.installEventFilter(&counter);
    auto folders = zandle::SystemFolders::fromEnvironment();
    if (!folders) return 2;
    zandle::AppDelegate delegate(zandle::makeAppServices(*folders));
    QTimer::singleShot(0, [&] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}

// A home with 20 collection fences (placeholder content) and the first run done.
std::filesystem::path makeHome() {
    char pattern[] = "/tmp/zandle-startup-XXXXXX";
    const std::filesystem::path home = ::mkdtemp(pattern);
    std::filesystem::create_directories(home / "Desktop");
    std::filesystem::create_directories(home / ".local/share/Zandle");
    zandle::FenceDocument document;
    document.settings.hasCompletedFirstRun = true;
    for (int i = 0; i < windowCount; ++i) {
        zandle::Fence f;
        f.id = zandle::Uuid::random();
        f.title = "Fence " + std::to_string(i + 1);
        f.frame = zandle::CodableRect(20 + (i % 5) * 280, 20 + (i / 5) * 210, 260, 190);
        f.tint = zandle::allCases<zandle::FenceTint>()[i % 7];
        f.zIndex = i;
        document.fences.push_back(f);
    }
    std::ofstream(home / ".local/share/Zandle/fences.json") << *zandle::encodeDocument(document);
    return home;
}

struct ChildResult {
    double seconds = 0;
    long maxRssKiB = 0;
    bool ok = false;
};

ChildResult spawnChild(const char* mode, const std::filesystem::path& home) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string modeArg = mode;
    char* argv[] = {selfPath.data(), modeArg.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, selfPath.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ChildResult result;
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    char buffer[64] = {};
    const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);  // blocks until "painted"
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.maxRssKiB = usage.ru_maxrss;
    result.ok = n > 0 && std::string(buffer).rfind("painted", 0) == 0 && WIFEXITED(status);
    return result;
}

void startup(benchmark::State& state, const char* mode) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display with a compositor (bench/app/startup.sh)");
        return;
    }
    const auto home = makeHome();
    long maxRss = 0;
    for (auto _ : state) {
        const ChildResult r = spawnChild(mode, home);
        if (!r.ok) {
            state.SkipWithError("the child did not report its windows painted");
            break;
        }
        state.SetIterationTime(r.seconds);
        maxRss = std::max(maxRss, r.maxRssKiB);
    }
    state.counters["peakRssKiB"] = double(maxRss);
    std::filesystem::remove_all(home);
}

BENCHMARK_CAPTURE(startup, bareQt20TranslucentWindows, "--bare")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startup, zandle20Fences, "--zandle")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    selfPath = std::filesystem::canonical("/proc/self/exe").string();
    if (argc > 1 && std::string(argv[1]) == "--bare") return runBare(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--zandle") return runZandle(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
