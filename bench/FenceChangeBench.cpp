// One fence change (a frame move, as a drag sends a hundred times a second) in a document of
// 200 fences x 50 items, with three observers per fence as the application has (the window
// controller, the fence view and its grid), measured on the main thread, three ways alternating
// in one loop:
//   none       the same change with no observer at all (the floor);
//   perFence   observers of their own fence (observeFence), each reading its record in place and
//              comparing what it shows, as the application's observers do;
//   broadcast  the previous way: every observer hears every change (observeDocumentChanges,
//              passing over what it touched) and copies its whole fence out to compare it.
// Goal: perFence within 0.1 ms per change. Counters: microseconds of main-thread CPU time per
// change of each, and the ratio perFence / none.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Store/FenceStore.h"

namespace {

using namespace zandle;
namespace fs = std::filesystem;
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

constexpr int fenceCount = 200;
constexpr int itemsPerFence = 50;
constexpr double goalUs = 100;

std::string largeDocumentText() {
    std::mt19937 random(7);
    FenceDocument document;
    for (int f = 0; f < fenceCount; ++f) {
        Fence fence;
        fence.id = Uuid::random();
        fence.title = "收藏 " + std::to_string(f);
        fence.frame = StoredRect(40.0 + f * 3.5, 900.25 - f, 320, 240.5);
        fence.sortOrder = f % 2 ? FenceSortOrder::name : FenceSortOrder::manual;
        fence.zIndex = f;
        std::vector<FenceItem> items;
        for (int i = 0; i < itemsPerFence; ++i) {
            FenceItem item;
            item.id = Uuid::random();
            item.bookmark.resize(120);
            for (auto& b : item.bookmark) b = static_cast<std::uint8_t>(random());
            item.fallbackName = "Quarterly report " + std::to_string(f) + "-" + std::to_string(i) + ".pdf";
            item.addedAt = Date{} + std::chrono::seconds(1'714'552'200 + f * 50 + i);
            items.push_back(std::move(item));
        }
        fence.source = FenceSource::items(std::move(items));
        document.fences.push_back(std::move(fence));
    }
    return *encodeDocument(document);
}

// What an application observer keeps of its fence to tell whether it must redraw.
struct Shown {
    std::string title;
    StoredRect frame;
    bool collapsed = false;
    bool operator==(const Shown&) const = default;
};

struct Setup {
    fs::path root;
    std::shared_ptr<EventLoop> loop = std::make_shared<EventLoop>();
    std::shared_ptr<FenceStore> none, perFence, broadcast;
    std::vector<Subscription> subscriptions;
    std::vector<Shown> shown;                  // per observer of perFence
    std::vector<std::optional<Fence>> copies;  // per observer of broadcast
    std::uint64_t redraws = 0;

    Setup() {
        std::string pattern = (fs::temp_directory_path() / "zandle-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        const std::string text = largeDocumentText();
        none = open("none", text);
        perFence = open("perFence", text);
        broadcast = open("broadcast", text);
        const auto& fences = perFence->document().fences;
        shown.resize(fences.size() * 3);
        copies.resize(fences.size() * 3);
        for (std::size_t f = 0; f < fences.size(); ++f) {
            const Uuid id = fences[f].id;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t slot = f * 3 + k;
                subscriptions.push_back(perFence->observeFence(id, [this, id, slot](FenceChange change) {
                    if (change != FenceChange::record) return;
                    const Fence* fence = perFence->findFence(id);
                    if (!fence) return;
                    Shown now{fence->title, fence->frame, fence->collapsed};
                    if (now == shown[slot]) return;
                    shown[slot] = std::move(now);
                    ++redraws;
                }));
                copies[slot] = broadcast->fence(id);
                subscriptions.push_back(
                    broadcast->observeDocumentChanges([this, id, slot](const DocumentChange&) {
                        std::optional<Fence> fence = broadcast->fence(id);
                        if (fence == copies[slot]) return;
                        copies[slot] = std::move(fence);
                        ++redraws;
                    }));
            }
        }
    }
    ~Setup() {
        subscriptions.clear();
        none.reset();
        perFence.reset();
        broadcast.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }

    std::shared_ptr<FenceStore> open(const std::string& name, const std::string& text) {
        const fs::path directory = root / name;
        fs::create_directories(directory);
        if (FILE* file = std::fopen((directory / "fences.json").c_str(), "w")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        return FenceStore::create(loop, SystemFolders{root / "data", root / "Desktop"}, directory);
    }
};

Setup& setup() {
    static Setup value;
    return value;
}

Clock::duration moveOneFence(FenceStore& store, std::size_t step) {
    const Uuid id = store.document().fences[step % fenceCount].id;
    const auto start = Clock::now();
    store.updateFence(id, [](Fence& f) { f.frame.x += 1; });
    return Clock::now() - start;
}

void OneFenceChange200x50(benchmark::State& state) {
    Setup& s = setup();
    if (s.perFence->document().fences.size() != fenceCount) state.SkipWithError("the document did not load");
    Clock::duration none{}, perFence{}, broadcast{};
    std::size_t step = 0;
    for (auto _ : state) {
        // The order turns each round, so that none of the three always runs on the caches the
        // previous one left.
        for (std::size_t k = 0; k < 3; ++k) {
            switch ((step + k) % 3) {
                case 0:
                    none += moveOneFence(*s.none, step);
                    break;
                case 1:
                    perFence += moveOneFence(*s.perFence, step);
                    break;
                default:
                    broadcast += moveOneFence(*s.broadcast, step);
                    break;
            }
        }
        ++step;
    }
    const double n = static_cast<double>(state.iterations());
    const auto us = [n](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    state.counters["none_us"] = us(none);
    state.counters["perFence_us"] = us(perFence);
    state.counters["broadcast_us"] = us(broadcast);
    state.counters["ratio_perFence_none"] = us(perFence) / us(none);
    state.counters["goal_us"] = goalUs;
    state.SetLabel(us(perFence) <= goalUs ? "within the 0.1 ms goal" : "OVER the 0.1 ms goal");
}
// A bounded count: each change schedules a save, and the pending tasks are only dropped when due.
BENCHMARK(OneFenceChange200x50)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);

}  // namespace
