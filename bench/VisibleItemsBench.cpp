// visibleItems in the name order for a fence of 5,000 items (each item resolved once per call),
// the kind order for the same fence, and resolve of an unchanged item (goal: well under 10 µs; the
// unchanged path costs one statx of the item, whatever the depth).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderWatcher.h"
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

void VisibleItemsName5000(benchmark::State& state) {
    Fence fence = setup().fence;
    fence.sortOrder = FenceSortOrder::name;
    for (auto _ : state) benchmark::DoNotOptimize(setup().store->visibleItems(fence));
    state.counters["items"] = 5000;
}
BENCHMARK(VisibleItemsName5000)->Unit(benchmark::kMillisecond);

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
