// visibleItems in the name order for a fence of 5,000 items against its baseline, run alternating
// in one loop: lstat of each file, an ICU sort key of its name, and a sort of the keys (what any
// name-sorted listing must do). Goal: visibleItems within 1.2 times the baseline. Measured twice:
// with the store's names and keys kept from the previous call (files unchanged: the usual redraw),
// and on a fresh store each time (first call). Counters: ms of main-thread CPU time of each and
// the ratio.
// Also: the kind order, resolve of an unchanged item (goal: well under 10 µs; one statx of the
// item, whatever the depth), after a parent's rename, and making a bookmark.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/NameOrder.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"

namespace {

using namespace zandle;
namespace fs = std::filesystem;

struct Setup {
    fs::path root;
    std::shared_ptr<EventLoop> loop = std::make_shared<EventLoop>();
    std::shared_ptr<FenceStore> store;
    Fence fence;
    Bytes deepBookmark;
    std::vector<std::string> paths;  // the fence's files, for the baseline

    Setup() {
        std::string pattern = (fs::temp_directory_path() / "zandle-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        const fs::path files = root / "files";
        fs::create_directories(files);
        static const char* stems[] = {"Report",  "photo", "IMG_",      "notes",
                                      "Invoice", "scan",  "Übersicht", "文件"};
        static const char* extensions[] = {".pdf", ".jpg", ".txt", ".png", "", ".md", ".desktop"};
        for (int i = 0; i < 5000; ++i) {
            const std::string name = stems[i % 8] + std::to_string(i) + extensions[(i / 8) % 7];
            const int fd = ::open((files / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        const fs::path deep = root / "a" / "b" / "c" / "d" / "e" / "f";
        fs::create_directories(deep);
        ::close(::open((deep / "item.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        deepBookmark = *BookmarkResolver::makeBookmark(deep / "item.txt");

        store = FenceStore::create(loop, SystemFolders{root / "data", root / "Desktop"},
                                   root / "data" / "Zandle");
        fence.id = Uuid::random();
        fence.source = FenceSource::items(FolderWatcher::listItems(files));
        fence.sortOrder = FenceSortOrder::name;
        for (const auto& entry : fs::directory_iterator(files)) paths.push_back(entry.path().string());
    }
    ~Setup() {
        store->ioQueue().waitUntilIdle();
        store.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }
};

Setup& setup() {
    static Setup value;
    return value;
}

// CPU time of the calling thread: what the main thread spends, unaffected by other processes
// taking turns on a loaded machine.
struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadCpuClock, duration>;
    static time_point now() {
        timespec ts{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec));
    }
};
using Clock = ThreadCpuClock;
constexpr double ratioGoal = 1.2;

// lstat + ICU sort key of the name + sort, for every file of the fence.
std::size_t baseline(const std::vector<std::string>& paths) {
    std::vector<std::string> keys;
    keys.reserve(paths.size());
    for (const auto& path : paths) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        keys.push_back(NameOrder::standardSortKey(std::string_view(path).substr(path.rfind('/') + 1)));
    }
    std::sort(keys.begin(), keys.end());
    return keys.size();
}

void report(benchmark::State& state, Clock::duration ours, Clock::duration base) {
    const double n = static_cast<double>(state.iterations());
    const double oursMs = std::chrono::duration<double, std::milli>(ours).count() / n;
    const double baseMs = std::chrono::duration<double, std::milli>(base).count() / n;
    state.counters["visibleItems_ms"] = oursMs;
    state.counters["baseline_ms"] = baseMs;
    state.counters["ratio"] = oursMs / baseMs;
    state.counters["goal"] = ratioGoal;
    state.counters["items"] = 5000;
    state.SetLabel(oursMs / baseMs <= ratioGoal ? "within the 1.2x goal" : "OVER the 1.2x goal");
}

// The usual redraw: the files have not changed since the last call.
void VisibleItemsNameVsBaseline(benchmark::State& state) {
    Setup& s = setup();
    Fence fence = s.fence;
    fence.sortOrder = FenceSortOrder::name;
    benchmark::DoNotOptimize(s.store->visibleItems(fence));
    Clock::duration ours{}, base{};
    for (auto _ : state) {
        const auto a = Clock::now();
        benchmark::DoNotOptimize(s.store->visibleItems(fence));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(baseline(s.paths));
        const auto c = Clock::now();
        ours += b - a;
        base += c - b;
    }
    report(state, ours, base);
}
BENCHMARK(VisibleItemsNameVsBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first call of a new store: every item resolved, named and keyed.
void VisibleItemsNameFirstCallVsBaseline(benchmark::State& state) {
    Setup& s = setup();
    Fence fence = s.fence;
    fence.sortOrder = FenceSortOrder::name;
    Clock::duration ours{}, base{};
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = FenceStore::create(s.loop, SystemFolders{s.root / "data", s.root / "Desktop"},
                                        s.root / "data" / "Zandle");
        state.ResumeTiming();
        const auto a = Clock::now();
        benchmark::DoNotOptimize(fresh->visibleItems(fence));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(baseline(s.paths));
        const auto c = Clock::now();
        ours += b - a;
        base += c - b;
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    report(state, ours, base);
}
BENCHMARK(VisibleItemsNameFirstCallVsBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void VisibleItemsKind5000(benchmark::State& state) {
    Fence fence = setup().fence;
    fence.sortOrder = FenceSortOrder::kind;
    for (auto _ : state) benchmark::DoNotOptimize(setup().store->visibleItems(fence));
}
BENCHMARK(VisibleItemsKind5000)->Unit(benchmark::kMillisecond);

void ResolveUnchanged(benchmark::State& state) {
    const Bytes& bookmark = setup().deepBookmark;
    for (auto _ : state) benchmark::DoNotOptimize(BookmarkResolver::resolve(bookmark));
    state.counters["goal_us"] = 10;
}
BENCHMARK(ResolveUnchanged)->Unit(benchmark::kMicrosecond);

void ResolveAfterParentRename(benchmark::State& state) {
    static const Bytes bookmark = [] {
        const fs::path folder = setup().root / "renamed-parent";
        fs::create_directories(folder / "old");
        ::close(::open((folder / "old" / "x.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        Bytes made = *BookmarkResolver::makeBookmark(folder / "old" / "x.txt");
        fs::rename(folder / "old", folder / "new");
        return made;
    }();
    for (auto _ : state) benchmark::DoNotOptimize(BookmarkResolver::resolve(bookmark));
}
BENCHMARK(ResolveAfterParentRename)->Unit(benchmark::kMicrosecond);

void MakeBookmark(benchmark::State& state) {
    const fs::path item = setup().root / "a" / "b" / "c" / "d" / "e" / "f" / "item.txt";
    for (auto _ : state) benchmark::DoNotOptimize(BookmarkResolver::makeBookmark(item));
}
BENCHMARK(MakeBookmark)->Unit(benchmark::kMicrosecond);

}  // namespace
