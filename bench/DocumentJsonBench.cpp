// Reading and writing a large document: 200 fences of 50 items, each item with a 120-byte
// bookmark. Qt's QJsonDocument parsing and writing the same bytes is the reference; the goal is
// our decode + encode within 1.6 times Qt's parse + write (counter "ratio" of DecodeEncodeVsQt).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QByteArray>
#include <QJsonDocument>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Store/FenceStore.h"

namespace {

using namespace zandle;

constexpr double ratioGoal = 1.6;

FenceDocument largeDocument() {
    std::mt19937 random(42);
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    const FenceTint tints[] = {FenceTint::neutral, FenceTint::blue, FenceTint::amber, FenceTint::graphite};
    FenceDocument document;
    for (int f = 0; f < 200; ++f) {
        Fence fence;
        fence.id = Uuid::random();
        fence.title = "收藏 " + std::to_string(f);
        fence.frame = CodableRect(40.0 + f * 3.5, 900.25 - f, 320, 240.5);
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

// The whole saveNow(): encoding plus the durable write (temporary file, fsync, rename).
void SaveNow(benchmark::State& state) {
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
    for (auto _ : state) store->saveNow();
    setBytes(state);
    store.reset();
    std::filesystem::remove_all(root);
}

BENCHMARK(Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(QtParse)->Unit(benchmark::kMillisecond);
BENCHMARK(QtWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeEncodeVsQt)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveNow)->Unit(benchmark::kMillisecond);

}  // namespace
