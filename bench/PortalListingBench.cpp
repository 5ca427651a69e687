// A live portal of 10,000 entries, end to end through the store (watcher, listing, publishing):
//
// PortalTouch: one new file to the store publishing it. Reports the latency (goal: the watcher's
//   0.25 s + ≤ 50 ms), the main thread's CPU per change (goal ≤ 5 ms), the store's step for the
//   new file alone (update_cpu_ms: the listing before, updated by the file's name; listing_cpu_ms:
//   the folder listed again reusing the listing before) and the CPU of the whole change, against
//   a fresh full listing of the folder (what every change cost when each one re-listed
//   everything), run interleaved with it. Counter "ratio" = change CPU / fresh listing.
// PortalBurst: 1,000 new files created at once. Reports how many listings (whole or updates of a
//   few names) they caused (goal ≤ 3)
//   and their CPU against one listing plus 1,000 bookmarks, run interleaved with it. Counter
//   "ratio" = burst CPU / that baseline (goal ≤ 2).
// PortalVisibleItemsByName: visibleItems by name of a 100,000-entry portal on the main thread,
//   against the same items in a collection fence (resolved and sorted per call), interleaved.
//   Counter "ratio" = portal / collection.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderListing.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"
#include "bench/PortalFolder.h"

namespace {

using namespace zandle;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int portalSize = 10000;
constexpr int burstSize = 1000;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double processCpu() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}
double threadCpu() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

using zandle::bench::createFile;

// A store with one portal onto a folder of `size` files, listed and watched.
struct LivePortal {
    const int size;
    fs::path root;
    fs::path folder;
    std::shared_ptr<EventLoop> loop = std::make_shared<EventLoop>();
    std::shared_ptr<FenceStore> store;
    Uuid fenceID = Uuid::random();
    int serial = 0;

    explicit LivePortal(int entries) : size(entries) {
        std::string pattern = (fs::temp_directory_path() / "zandle-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        folder = root / "portal";
        fs::create_directories(folder);
        zandle::bench::fillPortalFolder(folder, size);
        store = FenceStore::create(loop, SystemFolders{root / "data", root / "Desktop"},
                                   root / "data" / "Zandle");
        Fence fence;
        fence.id = fenceID;
        fence.title = "portal";
        fence.frame = {0, 0, 400, 300};
        fence.sortOrder = FenceSortOrder::name;
        store->addFence(fence);
        store->makePortal(fenceID, folder);
        loop->runUntil([&] { return shownCount() == static_cast<std::size_t>(size); }, 300s);
        settle();
    }
    ~LivePortal() {
        store->ioQueue().waitUntilIdle();
        store.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }
    std::size_t shownCount() const {
        const auto it = store->portalContents().find(fenceID);
        return it == store->portalContents().end() ? 0 : it->second.size();
    }
    // Lets every call and listing still owed run.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            loop->runFor(400ms);
            store->ioQueue().waitUntilIdle();
        }
        loop->runFor(50ms);
    }
};

LivePortal& portal() {
    static LivePortal value(portalSize);
    return value;
}

void PortalTouch(benchmark::State& state) {
    LivePortal& p = portal();
    double latency = 0, mainCpu = 0, changeCpu = 0, freshCpu = 0, listingCpu = 0, updateCpu = 0;
    int changes = 0;
    for (auto _ : state) {
        // B: the store, from the new file to its publication.
        const std::size_t expected = p.shownCount() + 1;
        const double process0 = processCpu(), main0 = threadCpu();
        const auto start = Clock::now();
        createFile(p.folder / ("touched-" + std::to_string(p.serial++)));
        const bool shown = p.loop->runUntil([&] { return p.shownCount() == expected; }, 10s);
        const auto end = Clock::now();
        const double main1 = threadCpu(), process1 = processCpu();
        if (!shown) {
            state.SkipWithError("the new file was never published");
            return;
        }
        latency += std::chrono::duration<double>(end - start).count();
        mainCpu += main1 - main0;
        changeCpu += process1 - process0;
        ++changes;
        // A: a fresh listing of the same folder.
        const double fresh0 = processCpu();
        benchmark::DoNotOptimize(FolderListing::make(p.folder));
        freshCpu += processCpu() - fresh0;
        // The store's listing step alone: the folder listed again after one more file, reusing the
        // listing before it.
        const auto before = FolderListing::make(p.folder);
        const std::string name = "touched-" + std::to_string(p.serial++);
        createFile(p.folder / name);
        const double listing0 = processCpu();
        benchmark::DoNotOptimize(FolderListing::make(p.folder, before.get()));
        listingCpu += processCpu() - listing0;
        // The store's step for one new file: the listing before updated by the file's name.
        const double update0 = processCpu();
        benchmark::DoNotOptimize(FolderListing::update(before, {name}));
        updateCpu += processCpu() - update0;
        p.settle();  // the extra file is listed too: the next change starts from quiet
    }
    const double n = changes;
    state.counters["latency_ms"] = latency / n * 1e3;
    state.counters["beyond_watcher_delay_ms"] = latency / n * 1e3 - 250;
    state.counters["main_thread_cpu_ms"] = mainCpu / n * 1e3;
    state.counters["change_cpu_ms"] = changeCpu / n * 1e3;
    state.counters["fresh_listing_cpu_ms"] = freshCpu / n * 1e3;
    state.counters["listing_cpu_ms"] = listingCpu / n * 1e3;
    state.counters["update_cpu_ms"] = updateCpu / n * 1e3;
    state.counters["ratio"] = changeCpu / freshCpu;
}
BENCHMARK(PortalTouch)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void PortalBurst(benchmark::State& state) {
    LivePortal& p = portal();
    double burstCpu = 0, baselineCpu = 0;
    std::uint64_t listings = 0, maxListings = 0;
    int bursts = 0;
    for (auto _ : state) {
        // B: 1,000 new files; the store's CPU (the creating loop's own CPU left out) and listings.
        const std::size_t expected = p.shownCount() + burstSize;
        const auto listings0 = FolderListing::madeCount() + FolderListing::updateCount();
        const double process0 = processCpu(), create0 = threadCpu();
        const std::string prefix = "burst-" + std::to_string(p.serial++) + "-";
        for (int i = 0; i < burstSize; ++i) createFile(p.folder / (prefix + std::to_string(i)));
        const double create1 = threadCpu();
        if (!p.loop->runUntil([&] { return p.shownCount() == expected; }, 60s)) {
            state.SkipWithError("the burst was never published");
            return;
        }
        p.settle();
        const double process1 = processCpu();
        const auto made = FolderListing::madeCount() + FolderListing::updateCount() - listings0;
        listings += made;
        maxListings = std::max<std::uint64_t>(maxListings, made);
        burstCpu += (process1 - process0) - (create1 - create0);
        ++bursts;

        // A: one listing of the folder plus 1,000 bookmarks.
        const double base0 = processCpu();
        benchmark::DoNotOptimize(FolderListing::make(p.folder));
        for (int i = 0; i < burstSize; ++i)
            benchmark::DoNotOptimize(BookmarkResolver::makeBookmark(p.folder / (prefix + std::to_string(i))));
        baselineCpu += processCpu() - base0;

        // Back to 10,000 entries, outside the measurement.
        for (int i = 0; i < burstSize; ++i) ::unlink((p.folder / (prefix + std::to_string(i))).c_str());
        p.loop->runUntil([&] { return p.shownCount() == expected - burstSize; }, 60s);
        p.settle();
    }
    const double n = bursts;
    state.counters["listings_per_burst"] = static_cast<double>(listings) / n;
    state.counters["max_listings"] = static_cast<double>(maxListings);
    state.counters["burst_cpu_ms"] = burstCpu / n * 1e3;
    state.counters["listing_plus_1000_bookmarks_cpu_ms"] = baselineCpu / n * 1e3;
    state.counters["ratio"] = burstCpu / baselineCpu;
}
BENCHMARK(PortalBurst)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void PortalVisibleItemsByName(benchmark::State& state) {
    static LivePortal p(100000);
    const Fence portalFence = *p.store->fence(p.fenceID);
    Fence collection = portalFence;
    collection.id = Uuid::random();
    collection.source = FenceSource::items(p.store->portalContents().at(p.fenceID));
    double portalCpu = 0, collectionCpu = 0;
    for (auto _ : state) {
        const double a = threadCpu();
        const auto shown = p.store->visibleItems(portalFence);
        const double b = threadCpu();
        const auto baseline = p.store->visibleItems(collection);
        const double c = threadCpu();
        if (shown.size() != baseline.size() || shown.front().id != baseline.front().id) {
            state.SkipWithError("the two orders differ");
            return;
        }
        portalCpu += b - a;
        collectionCpu += c - b;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["entries"] = static_cast<double>(p.shownCount());
    state.counters["portal_ms"] = portalCpu / n * 1e3;
    state.counters["sorted_per_call_ms"] = collectionCpu / n * 1e3;
    state.counters["ratio"] = portalCpu / collectionCpu;
}
BENCHMARK(PortalVisibleItemsByName)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
