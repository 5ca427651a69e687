#pragma once

#include <memory>

#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/core/support/TempFolder.h"

namespace zandle::test {

// A store on a temporary directory with its own Desktop folder, driven by a core EventLoop.
struct StoreFixture {
    TempFolder root;
    std::shared_ptr<EventLoop> loop = std::make_shared<EventLoop>();
    SystemFolders folders{root / "data", root / "Desktop"};
    std::filesystem::path directory = root / "data" / "Zandle";
    std::shared_ptr<FenceStore> store;

    StoreFixture() {
        std::filesystem::create_directories(folders.desktop);
        std::filesystem::create_directories(directory);
    }
    FenceStore& open() {
        store = FenceStore::create(loop, folders, directory);
        return *store;
    }
};

// A collection fence with the given id, rank and title.
Fence makeFence(const char* title, std::int64_t zIndex = 0);

}  // namespace zandle::test
