// Reading and writing a large document: 200 fences of 50 items, each item with a 120-byte
// bookmark. Qt's QJsonDocument parsing and writing the same bytes is the reference; the goal is
// our decode + encode within 1.6 times Qt's parse + write (counter "ratio" of DecodeEncodeVsQt).
// SaveNowVsSynchronousWrite: the main-thread part of saving against the whole synchronous save.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QByteArray>
#include <QJsonDocument>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ZandleCore/Files/AtomicFile.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Store/FenceStore.h"

namespace {

using namespace zandle;

constexpr double ratioGoal = 1.6;
constexpr double saveGoalMs = 2.0;

FenceDocument largeDocument() {
    std::mt19937 random(42);
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    const FenceTint tints[] = {FenceTint::neutral, FenceTint::blue, FenceTint::amber, FenceTint::graphite};
    FenceDocument document;
    for (int f = 0; f < 200; ++f) {
        Fence fence;
        fence.id = Uuid::random();
        fence.title = "收藏 " + std::to_string(f);
        fence.frame = StoredRect(40.0 + f * 3.5, 900.25 - f, 320, 240.5);
        fence.tint = tints[f % 4];
        fence.sortOrder = f % 2 ? FenceSortOrder::name : FenceSortOrder::manual;
        if (f % 3 == 0) fence.iconSize = 48;
        fence.opacity = 0.85;
        fence.zIndex = f;
        std::vector<FenceItem> items;
        for (int i = 0; i < 50; ++i) {
            FenceItem item;
            item.id = Uuid::random();
            item.bookmark.resize(120);
            for (auto& b : item.bookmark) b = byte();
            item.fallbackName = "Quarterly report " + std::to_string(f) + "-" + std::to_string(i) + ".pdf";
            item.addedAt = Date{} + std::chrono::seconds(1'714'552'200 + f * 50 + i);
            item.managed = i % 2 == 0;
            items.push_back(std::move(item));
        }
        fence.source = FenceSource::items(std::move(items));
        document.fences.push_back(std::move(fence));
    }
    return document;
}

const FenceDocument& document() {
    static const FenceDocument value = largeDocument();
    return value;
}

const std::string& documentText() {
    static const std::string value = *encodeDocument(document());
    return value;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentText().size()));
}

void Decode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(decodeDocument(documentText()));
    setBytes(state);
}

void Encode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(encodeDocument(document()));
    setBytes(state);
}

void QtParse(benchmark::State& state) {
    const QByteArray bytes = QByteArray::fromStdString(documentText());
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    setBytes(state);
}

void QtWrite(benchmark::State& state) {
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(documentText()));
    for (auto _ : state) benchmark::DoNotOptimize(parsed.toJson(QJsonDocument::Indented));
    setBytes(state);
}

// Both round trips in the same run, alternating, so that machine load hits both alike.
void DecodeEncodeVsQt(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& text = documentText();
    const QByteArray bytes = QByteArray::fromStdString(text);
    Clock::duration ours{}, qt{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto decoded = decodeDocument(text);
        benchmark::DoNotOptimize(encodeDocument(*decoded.document));
        const auto middle = Clock::now();
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(parsed.toJson(QJsonDocument::Indented));
        const auto end = Clock::now();
        ours += middle - start;
        qt += end - middle;
    }
    const double n = static_cast<double>(state.iterations());
    const double oursMs = std::chrono::duration<double, std::milli>(ours).count() / n;
    const double qtMs = std::chrono::duration<double, std::milli>(qt).count() / n;
    state.counters["zandle_ms"] = oursMs;
    state.counters["qt_ms"] = qtMs;
    state.counters["ratio"] = oursMs / qtMs;
    state.SetLabel(oursMs / qtMs <= ratioGoal ? "within the 1.6x goal" : "OVER the 1.6x goal");
}

std::chrono::nanoseconds threadCpuTime() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// saveNow() on the main thread (copies of the changed fences handed to the writer thread) against the
// synchronous save it replaces (encoding plus the durable write: temporary file, fsync, rename),
// alternating in one loop; each round moves one fence first, as a drag does. Goal: saveNow within
// 2 ms of main-thread time at 200 x 50 (judged on CPU time; wall time reported beside it). The writer
// is waited for outside the timed part, so that its disk work does not land in the next sample.
void SaveNowVsSynchronousWrite(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    char pattern[] = "/tmp/zandle-bench-XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    // The store loads the large document from its file, as the application would find it.
    std::filesystem::create_directories(root / "store");
    if (FILE* file = std::fopen((root / "store" / "fences.json").c_str(), "w")) {
        std::fwrite(documentText().data(), 1, documentText().size(), file);
        std::fclose(file);
    }
    auto loop = std::make_shared<EventLoop>();
    auto store = FenceStore::create(loop, SystemFolders{root / "data", root / "Desktop"}, root / "store");
    if (store->document() != document()) state.SkipWithError("the store did not load the document");
    const std::filesystem::path syncFile = root / "sync" / "fences.json";
    std::filesystem::create_directories(syncFile.parent_path());
    Clock::duration mainThread{}, synchronous{};
    std::chrono::nanoseconds mainCpu{};
    std::size_t round = 0;
    for (auto _ : state) {
        const Uuid moved = store->document().fences[round++ % store->document().fences.size()].id;
        store->updateFence(moved, [](Fence& f) { f.frame.x += 1; });
        const auto cpuStart = threadCpuTime();
        const auto start = Clock::now();
        store->saveNow();
        const auto saved = Clock::now();
        mainCpu += threadCpuTime() - cpuStart;
        store->waitForSaves();
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(writeFileAtomically(syncFile, *encodeDocument(store->document())));
        const auto end = Clock::now();
        mainThread += saved - start;
        synchronous += end - middle;
    }
    // The worst case: every fence changed since the last save (a layout restored), so every
    // fence is copied.
    const Uuid layout = store->saveLayoutSnapshot("bench").id;
    Clock::duration allChanged{};
    constexpr int allChangedRounds = 5;
    for (int i = 0; i < allChangedRounds; ++i) {
        store->restoreLayoutSnapshot(layout);
        const auto start = Clock::now();
        store->saveNow();
        allChanged += Clock::now() - start;
        store->waitForSaves();
    }
    state.counters["saveNow_all_changed_ms"] =
        std::chrono::duration<double, std::milli>(allChanged).count() / allChangedRounds;
    const double n = static_cast<double>(state.iterations());
    const double mainMs = std::chrono::duration<double, std::milli>(mainThread).count() / n;
    const double syncMs = std::chrono::duration<double, std::milli>(synchronous).count() / n;
    const double mainCpuMs = std::chrono::duration<double, std::milli>(mainCpu).count() / n;
    state.counters["saveNow_main_ms"] = mainMs;
    state.counters["saveNow_main_cpu_ms"] = mainCpuMs;
    state.counters["sync_write_ms"] = syncMs;
    state.counters["ratio"] = mainMs / syncMs;
    state.counters["goal_ms"] = saveGoalMs;
    // Judged on CPU time: on a loaded machine the wall time mostly counts other processes' turns.
    state.SetLabel(mainCpuMs <= saveGoalMs ? "main-thread CPU within the 2 ms goal"
                                           : "main-thread CPU OVER the 2 ms goal");
    store.reset();
    std::filesystem::remove_all(root);
}

BENCHMARK(Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(QtParse)->Unit(benchmark::kMillisecond);
BENCHMARK(QtWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeEncodeVsQt)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveNowVsSynchronousWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
