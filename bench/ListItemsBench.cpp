// FolderWatcher::listItems of folders with 1,000 / 10,000 / 100,000 entries against a plain
// readdir + lstat of the same folder in the same run. Counter "ratio" = listItems time / readdir +
// lstat time; the goal is ≤ 2. The folders are made once under /tmp and removed at exit.
// ListItemsColdVsReaddir does the same with the kernel's caches dropped before each of the two
// (echo 3 > /proc/sys/vm/drop_caches, where permitted; skipped otherwise): a folder read for the
// first time since boot.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "ZandleCore/Files/FolderWatcher.h"

namespace {

using namespace zandle;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double ratioGoal = 2.0;

struct Folders {
    fs::path root;
    std::map<int, fs::path> bySize;
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "zandle-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~Folders() {
        std::error_code error;
        fs::remove_all(root, error);
    }
    const fs::path& folder(int size) {
        auto& path = bySize[size];
        if (!path.empty()) return path;
        path = root / std::to_string(size);
        fs::create_directories(path);
        // Names like a user's: mixed case, numbers, extensions, a few hidden files.
        static const char* stems[] = {"Report", "photo", "IMG_", "notes", "Invoice", "scan"};
        static const char* extensions[] = {".pdf", ".jpg", ".txt", ".png", "", ".tar.gz"};
        for (int i = 0; i < size; ++i) {
            std::string name = stems[i % 6] + std::to_string(i) + extensions[(i / 6) % 6];
            if (i % 100 == 0) name = "." + name;
            const int fd = ::open((path / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        return path;
    }
};

Folders& folders() {
    static Folders value;
    return value;
}

std::size_t readdirLstat(const fs::path& folder) {
    std::size_t count = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++count;
    }
    ::closedir(dir);
    return count;
}

void ListItemsVsReaddir(benchmark::State& state) {
    const fs::path& folder = folders().folder(static_cast<int>(state.range(0)));
    FolderWatcher::listItems(folder);  // warm the dentry and inode caches and the collator
    double listSeconds = 0, plainSeconds = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        auto items = FolderWatcher::listItems(folder);
        const auto b = Clock::now();
        benchmark::DoNotOptimize(readdirLstat(folder));
        const auto c = Clock::now();
        listed = items.size();
        listSeconds += std::chrono::duration<double>(b - a).count();
        plainSeconds += std::chrono::duration<double>(c - b).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["entries"] = static_cast<double>(listed);
    state.counters["listItems_ms"] = listSeconds / n * 1e3;
    state.counters["readdir_lstat_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = listSeconds / plainSeconds;
    state.counters["goal"] = ratioGoal;
}
BENCHMARK(ListItemsVsReaddir)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Drops the page, dentry and inode caches; false where that is not permitted.
bool dropCaches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool dropped = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return dropped;
}

void ListItemsColdVsReaddir(benchmark::State& state) {
    const fs::path& folder = folders().folder(static_cast<int>(state.range(0)));
    FolderWatcher::listItems(folder);  // the collator, loaded once as in a running application
    if (!dropCaches()) {
        state.SkipWithError("dropping the kernel's caches is not permitted here");
        return;
    }
    double listSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dropCaches();
        state.ResumeTiming();
        const auto a = Clock::now();
        benchmark::DoNotOptimize(FolderWatcher::listItems(folder));
        const auto b = Clock::now();
        state.PauseTiming();
        dropCaches();
        state.ResumeTiming();
        const auto c = Clock::now();
        benchmark::DoNotOptimize(readdirLstat(folder));
        const auto d = Clock::now();
        listSeconds += std::chrono::duration<double>(b - a).count();
        plainSeconds += std::chrono::duration<double>(d - c).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["listItems_ms"] = listSeconds / n * 1e3;
    state.counters["readdir_lstat_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = listSeconds / plainSeconds;
    state.counters["goal"] = ratioGoal;
}
// Few rounds: each drops every cache of the machine.
BENCHMARK(ListItemsColdVsReaddir)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(4);

void ListItemsOnly(benchmark::State& state) {
    const fs::path& folder = folders().folder(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(FolderWatcher::listItems(folder));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListItemsOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
