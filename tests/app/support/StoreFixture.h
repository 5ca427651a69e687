#pragma once

#include <memory>

#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/FileActions/FakeFileActions.h"
#include "Platform/Windows/WindowSystem.h"
#include "Zandle/Fence/FenceWindowServices.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/app/support/FakeApplicationActions.h"
#include "tests/core/support/TempFolder.h"

namespace zandle::test {

// A store in a temporary folder on the Qt main queue, with fake screens and prompts: what the
// fence windows need, without a display.
struct StoreFixture {
    StoreFixture() {
        ensureApplication();
        std::filesystem::create_directories(folder / "Desktop");
        store = FenceStore::create(queue, SystemFolders{folder / "data", folder / "Desktop"});
    }

    FenceWindowServices services() {
        return {store, screens, windowSystem, prompts, fileActions, application};
    }

    Fence addFence(Rect frame, std::string title = "Fence") {
        Fence f;
        f.id = Uuid::random();
        f.title = std::move(title);
        f.frame = StoredRect(frame);
        return store->addFence(f);
    }

    TempFolder folder;
    std::shared_ptr<QtMainQueue> queue = std::make_shared<QtMainQueue>();
    FakeScreens screens;
    NoWindowSystem windowSystem;
    FakePrompts prompts;
    FakeFileActions fileActions;
    FakeApplicationActions application;
    std::shared_ptr<FenceStore> store;
};

}  // namespace zandle::test
