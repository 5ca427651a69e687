#pragma once

// Shared by the file-service tests (bookmarks, moves, watcher, items, storage, portals): a store on
// temporary folders driven by the core EventLoop. Header only.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/core/support/TempFolder.h"

namespace zandle::test {

using namespace std::chrono_literals;

inline Fence collectionFence(std::string title = "fence") {
    Fence fence;
    fence.id = Uuid::random();
    fence.title = std::move(title);
    fence.frame = {100, 100, 300, 200};
    return fence;
}

struct StoreHarness {
    TempFolder root;
    std::shared_ptr<EventLoop> loop = std::make_shared<EventLoop>();
    std::filesystem::path desktop = root / "Desktop";
    std::filesystem::path data = root / "data";
    std::shared_ptr<FenceStore> store;

    explicit StoreHarness(const std::filesystem::path& parent = std::filesystem::temp_directory_path())
        : root(parent) {
        std::filesystem::create_directories(desktop);
        store = FenceStore::create(loop, SystemFolders{data, desktop}, data / "Zandle");
    }
    ~StoreHarness() {
        if (store) store->ioQueue().waitUntilIdle();
        store.reset();
    }

    // Runs background work and the main-thread tasks it posts until both are quiet (tasks due
    // later, such as watcher callbacks and the debounced save, are left).
    void drain() {
        for (int round = 0; round < 8; ++round) {
            store->ioQueue().waitUntilIdle();
            loop->runFor(0ms);
        }
    }
    bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = 10s) {
        return loop->runUntil(predicate, timeout);
    }

    Fence addCollection(std::string title = "fence") {
        return store->addFence(collectionFence(std::move(title)));
    }

    std::vector<FenceItem> items(const Uuid& fenceID) const {
        auto fence = store->fence(fenceID);
        if (!fence || !fence->source.itemList()) return {};
        return *fence->source.itemList();
    }
    std::vector<std::string> names(const Uuid& fenceID) const {
        std::vector<std::string> result;
        auto fence = store->fence(fenceID);
        if (!fence) return result;
        for (const auto& item : store->visibleItems(*fence)) result.push_back(store->resolvedName(item));
        return result;
    }
};

// runUntil for conditions that change on other threads without posting to the main queue (a
// watcher's opening step): a short tick keeps re-checking the predicate until it holds.
inline bool runUntilTicking(EventLoop& loop, const std::function<bool()>& predicate,
                            std::chrono::milliseconds timeout = 10s) {
    auto alive = std::make_shared<bool>(true);
    auto tickHolder = std::make_shared<std::function<void()>>();
    *tickHolder = [&loop, alive, weakTick = std::weak_ptr<std::function<void()>>(tickHolder)] {
        if (!*alive) return;
        if (auto t = weakTick.lock()) loop.postAfter(5ms, *t);
    };
    loop.postAfter(5ms, *tickHolder);
    const bool held = loop.runUntil(predicate, timeout);
    *alive = false;
    return held;
}

inline bool entryExists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace zandle::test
