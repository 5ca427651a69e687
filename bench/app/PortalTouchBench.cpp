// One new file in a live portal of 10,000 entries, all the way to the fence grid showing it: the
// folder watcher, the store's look at the new entry, and the grid model taking in the new row.
// Reported: the wall time from the file's creation to the grid's new row (goal: the watcher's
// 0.25 s plus at most 50 ms) and the main thread's CPU time per change (goal: at most 5 ms).
// Baseline, run interleaved with it: the grid reading the portal's whole list again, which is
// what every change cost the main thread when each one was published as a new list. Counter
// "ratio" = main-thread CPU per change / that. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/FileActions/FileActions.h"
#include "Zandle/Grid/FenceGridView.h"
#include "Zandle/Grid/FenceItemModel.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"
#include "bench/PortalFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int portalSize = 10000;

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using zandle::bench::createFile;

// Runs the event loop until `done` or the deadline; sleeps while no event comes, so that the
// main thread's CPU time is the change's own.
template <typename Done>
bool runUntil(Done done, std::chrono::milliseconds timeout) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeout);
    while (!done() && deadline.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void runFor(std::chrono::milliseconds time) {
    runUntil([] { return false; }, time);
}

struct LivePortalGrid {
    fs::path root;
    fs::path folder;
    std::shared_ptr<zandle::FenceStore> store;
    zandle::Uuid fenceID;
    zandle::NoFileActions fileActions;
    std::unique_ptr<zandle::FenceGridView> grid;
    int serial = 0;

    LivePortalGrid() {
        std::string pattern = (fs::temp_directory_path() / "zandle-touch-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        folder = root / "portal";
        fs::create_directories(folder);
        zandle::bench::fillPortalFolder(folder, portalSize);
        store =
            zandle::FenceStore::create(std::make_shared<zandle::QtMainQueue>(),
                                       zandle::SystemFolders{root / "data", root / "Desktop"}, root / "data");
        zandle::Fence fence;
        fence.id = zandle::Uuid::random();
        fence.title = "portal";
        fence.frame = zandle::StoredRect(zandle::Rect{0, 0, 400, 330});
        fence.sortOrder = zandle::FenceSortOrder::name;
        fenceID = store->addFence(fence).id;
        grid = std::make_unique<zandle::FenceGridView>(fenceID, store, fileActions);
        grid->resize(400, 300);
        grid->show();
        store->makePortal(fenceID, folder);
        runUntil([&] { return rows() == portalSize; }, std::chrono::minutes(5));
        settle();
    }
    ~LivePortalGrid() {
        grid.reset();
        store->ioQueue().waitUntilIdle();
        store.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }
    int rows() const { return grid->itemModel().rowCount(); }
    void settle() {
        for (int round = 0; round < 2; ++round) {
            runFor(std::chrono::milliseconds(400));
            store->ioQueue().waitUntilIdle();
        }
        runFor(std::chrono::milliseconds(50));
    }
};

void BM_PortalTouchToGrid(benchmark::State& state) {
    static LivePortalGrid p;
    if (p.rows() != portalSize) {
        state.SkipWithError("the portal was never listed");
        return;
    }
    double latency = 0, mainCpu = 0, wholeListCpu = 0;
    int changes = 0;
    for (auto _ : state) {
        // B: one new file, from its creation to the grid's new row.
        const int expected = p.rows() + 1;
        const double main0 = threadCpuSeconds();
        const auto start = Clock::now();
        createFile(p.folder / ("touched-" + std::to_string(p.serial++)));
        const bool shown = runUntil([&] { return p.rows() == expected; }, std::chrono::seconds(10));
        const auto end = Clock::now();
        const double main1 = threadCpuSeconds();
        if (!shown) {
            state.SkipWithError("the new file never reached the grid");
            return;
        }
        latency += std::chrono::duration<double>(end - start).count();
        mainCpu += main1 - main0;
        ++changes;
        p.grid->viewport()->repaint();
        // A: the grid reading the whole list again.
        const double whole0 = threadCpuSeconds();
        p.grid->refresh();
        p.grid->viewport()->repaint();
        wholeListCpu += threadCpuSeconds() - whole0;
        p.settle();
    }
    const double n = changes;
    state.counters["latency_ms"] = latency / n * 1e3;
    state.counters["beyond_watcher_delay_ms"] = latency / n * 1e3 - 250;
    state.counters["main_thread_cpu_ms"] = mainCpu / n * 1e3;
    state.counters["whole_list_refresh_cpu_ms"] = wholeListCpu / n * 1e3;
    state.counters["ratio"] = mainCpu / wholeListCpu;
}
BENCHMARK(BM_PortalTouchToGrid)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
