// Start-up to every window painted, at 20, 100 and 200 fences: Zandle against a bare Qt program
// that shows as many frameless translucent windows with a painted rounded rectangle. Each run
// starts a fresh process (this binary in one of its two child modes); the runs alternate
// (bare, Zandle, bare, Zandle, …) so that drift of a loaded machine reaches both sides alike.
// Wall time is from the spawn to the child's report that every window received its first paint;
// process CPU (all threads) and peak RSS are what the child reports at that moment. Medians of
// the runs are reported with their ratios. Needs an X display with a compositor: run
// bench/app/startup.sh.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Zandle/Application.h"
#include "Zandle/QtMessageFilter.h"
#include "Zandle/QtTranslations.h"
#include "Zandle/Widgets/BundledIcons.h"
#include "Zandle/Widgets/GlassLayer.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/SystemFolders.h"
#include "bench/app/BareGlass.h"
#include "bench/app/ChildRun.h"

namespace {

std::string selfPath;

// Goals, as ratios to the bare program.
constexpr double wallGoal = 1.2;
constexpr double cpuGoal = 1.5;
constexpr double rssGoal = 1.3;

// Where window `i` of `count` goes (top-left, Qt coordinates): a grid on a 1440 x 900 screen,
// overlapping once there are more windows than fit side by side, every window on screen.
QRect windowGeometry(int i, int count) {
    const int columns = count <= 20 ? 5 : 20;
    const int rows = (count + columns - 1) / columns;
    const int stepX = count <= 20 ? 280 : 58;
    const int stepY = std::min(210, (900 - 40 - 190) / std::max(1, rows - 1));
    return {20 + (i % columns) * stepX, 20 + (i / columns) * stepY, 260, 190};
}

double cpuSecondsOfProcess() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long peakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reports (once) on stdout when `count` distinct top-level windows have had a paint event:
// "painted <process CPU seconds> <peak RSS KiB> <launch ms>".
class PaintCounter : public QObject {
public:
    PaintCounter(int count, bool (*counts)(QWidget*)) : count_(count), counts_(counts) {}
    double launchMilliseconds = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && counts_(widget)) painted_.insert(widget->window());
            if (int(painted_.size()) >= count_) {
                reported_ = true;
                // After this paint has been flushed to the server.
                QTimer::singleShot(0, [this] {
                    std::printf("painted %.6f %ld %.3f\n", cpuSecondsOfProcess(), peakRssKiB(),
                                launchMilliseconds);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
        }
        return false;
    }

private:
    int count_;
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
        zandle::bench::paintBareGlass(p, rect());
    }
};

int runBare(int argc, char** argv, int count) {
    QApplication app(argc, argv);
    PaintCounter counter(count, [](QWidget* w) { return dynamic_cast<BareWindow*>(w) != nullptr; });
    app.installEventFilter(&counter);
    std::vector<std::unique_ptr<BareWindow>> windows;
    for (int i = 0; i < count; ++i) {
        windows.push_back(std::make_unique<BareWindow>());
        windows.back()->setGeometry(windowGeometry(i, count));
        windows.back()->show();
    }
    return app.exec();
}

// What Zandle's own main does before the launch sequence, bar the instance lock and signals.
int runZandle(int argc, char** argv, int count) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    zandle::installQtMessageFilter();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandle"));
    QApplication::setWindowIcon(zandle::bundledIcon({QStringLiteral(":/icons/zandle-256.png")}));
    zandle::installQtTranslations(app);
    app.setQuitOnLastWindowClosed(false);
    PaintCounter counter(count, [](QWidget* w) { return dynamic_cast<zandle::GlassLayer*>(w) != nullptr; });
    app.installEventFilter(&counter);
    auto folders = zandle::SystemFolders::fromEnvironment();
    if (!folders) return 2;
    zandle::Application application(zandle::makeAppServices(*folders));
    QTimer::singleShot(0, [&] {
        QElapsedTimer launch;
        launch.start();
        application.start();
        counter.launchMilliseconds = double(launch.nsecsElapsed()) / 1e6;
    });
    return app.exec();
}

// A home with `count` collection fences of every tint (placeholder content), the first run done.
std::filesystem::path makeHome(int count) {
    char pattern[] = "/tmp/zandle-startup-XXXXXX";
    const std::filesystem::path home = ::mkdtemp(pattern);
    std::filesystem::create_directories(home / "Desktop");
    std::filesystem::create_directories(home / ".local/share/Zandle");
    zandle::FenceDocument document;
    document.settings.hasCompletedFirstRun = true;
    for (int i = 0; i < count; ++i) {
        const QRect qt = windowGeometry(i, count);
        zandle::Fence f;
        f.id = zandle::Uuid::random();
        f.title = "Fence " + std::to_string(i + 1);
        // Document space: y grows upwards from the bottom of the 900-pixel screen.
        f.frame = zandle::StoredRect(qt.x(), 900 - qt.y() - qt.height(), qt.width(), qt.height());
        f.tint = zandle::allCases<zandle::FenceTint>()[i % 7];
        f.zIndex = i;
        document.fences.push_back(f);
    }
    std::ofstream(home / ".local/share/Zandle/fences.json") << *zandle::encodeDocument(document);
    return home;
}

struct ChildResult {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakRssKiB = 0;
    double launchMilliseconds = 0;
    bool ok = false;
};

ChildResult spawnChild(const std::string& mode, int count, const std::filesystem::path& home) {
    const zandle::bench::ChildReport child =
        zandle::bench::runChild(selfPath, {mode, std::to_string(count)}, home);
    ChildResult result;
    result.wallSeconds = child.secondsToOutput;  // to "painted …"
    result.ok = child.ran && child.endedCleanly &&
                std::sscanf(child.firstOutput.c_str(), "painted %lf %ld %lf", &result.cpuSeconds,
                            &result.peakRssKiB, &result.launchMilliseconds) == 3;
    return result;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Series {
    std::vector<double> wallMs, cpuMs, rssMiB, launchMs;
    void add(const ChildResult& r) {
        wallMs.push_back(r.wallSeconds * 1e3);
        cpuMs.push_back(r.cpuSeconds * 1e3);
        rssMiB.push_back(double(r.peakRssKiB) / 1024);
        launchMs.push_back(r.launchMilliseconds);
    }
};

void BM_StartupToEveryFencePainted(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display with a compositor (bench/app/startup.sh)");
        return;
    }
    const int count = int(state.range(0));
    const auto bareHome = makeHome(count);
    const auto zandleHome = makeHome(count);
    Series bare, zandle;
    for (auto _ : state) {
        const ChildResult b = spawnChild("--bare", count, bareHome);
        const ChildResult z = spawnChild("--zandle", count, zandleHome);
        if (!b.ok || !z.ok) {
            state.SkipWithError("a child did not report its windows painted");
            break;
        }
        bare.add(b);
        zandle.add(z);
        state.SetIterationTime(z.wallSeconds);
    }
    std::filesystem::remove_all(bareHome);
    std::filesystem::remove_all(zandleHome);
    if (bare.wallMs.empty()) return;
    const auto put = [&](const char* name, double value) { state.counters[name] = value; };
    put("bare_ms", median(bare.wallMs));
    put("zandle_ms", median(zandle.wallMs));
    put("wall_ratio", median(zandle.wallMs) / median(bare.wallMs));
    put("bare_cpu_ms", median(bare.cpuMs));
    put("zandle_cpu_ms", median(zandle.cpuMs));
    put("cpu_ratio", median(zandle.cpuMs) / median(bare.cpuMs));
    put("bare_rss_MiB", median(bare.rssMiB));
    put("zandle_rss_MiB", median(zandle.rssMiB));
    put("rss_ratio", median(zandle.rssMiB) / median(bare.rssMiB));
    put("launch_ms", median(zandle.launchMs));
    const bool met = median(zandle.wallMs) <= wallGoal * median(bare.wallMs) &&
                     median(zandle.cpuMs) <= cpuGoal * median(bare.cpuMs) &&
                     median(zandle.rssMiB) <= rssGoal * median(bare.rssMiB);
    state.SetLabel(met ? "goals met" : "goals NOT met");
}
BENCHMARK(BM_StartupToEveryFencePainted)
    ->ArgName("fences")
    ->Arg(20)
    ->Arg(100)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    selfPath = std::filesystem::canonical("/proc/self/exe").string();
    if (argc > 2 && std::string(argv[1]) == "--bare") return runBare(argc, argv, std::atoi(argv[2]));
    if (argc > 2 && std::string(argv[1]) == "--zandle") return runZandle(argc, argv, std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
