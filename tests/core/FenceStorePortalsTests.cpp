#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

class FolderPortals : public ::testing::Test {
protected:
    StoreHarness h;
    fs::path folder = h.root / "Mirrored";
    Fence fence = h.addCollection("portal");

    FolderPortals() {
        writeText(folder / "b.txt", "b");
        writeText(folder / "a.txt", "a");
        writeText(folder / ".hidden", "h");
        writeText(folder / "Sub" / "deep.txt", "d");
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        auto it = h.store->portalContents().find(fence.id);
        if (it == h.store->portalContents().end()) return names;
        for (const auto& item : it->second) names.push_back(item.fallbackName);
        return names;
    }
    bool waitShown(const std::vector<std::string>& expected) {
        return h.waitFor([&] { return shown() == expected; });
    }
    void makePortalAndWait() {
        h.store->makePortal(fence.id, folder);
        ASSERT_TRUE(waitShown({"a.txt", "b.txt", "Sub"}));
    }
    // The portal's watcher opens its folder asynchronously: poke until a change is seen.
    void waitUntilWatching() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            writeText(folder / ("probe" + std::to_string(attempt)), "p");
            if (h.waitFor([&] { return shown().size() > 3; }, 500ms)) break;
        }
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("probe", 0) == 0) fs::remove(entry.path());
        ASSERT_TRUE(waitShown({"a.txt", "b.txt", "Sub"}));
    }
};

}  // namespace

TEST_F(FolderPortals, BindingACollectionFenceReplacesItsItemsWithTheFolder) {
    writeText(h.root / "Apps" / "Tool.app", "t");
    h.store->addItemsBlocking({h.root / "Apps" / "Tool.app"}, fence.id, true);
    makePortalAndWait();
    const Fence bound = *h.store->fence(fence.id);
    ASSERT_TRUE(bound.source.isFolder());
    EXPECT_EQ(bound.source.folderRef()->fallbackPath, folder.string());
    EXPECT_EQ(BookmarkResolver::resolve(bound.source.folderRef()->bookmark), folder);
    EXPECT_TRUE(h.store->hasWatcher(fence.id));
    EXPECT_THAT(h.names(fence.id),
                ::testing::ElementsAre("a.txt", "b.txt", "Sub"));  // visibleItems reads portals
}

TEST_F(FolderPortals, MakePortalForAnUnknownFenceChangesNothing) {
    const auto before = h.store->document();
    const Uuid unknown = Uuid::random();
    h.store->makePortal(unknown, folder);
    h.store->makePortalBlocking(unknown, folder);
    h.drain();
    EXPECT_EQ(h.store->document(), before);
    EXPECT_EQ(h.store->portalContents().count(unknown), 0u);
}

TEST_F(FolderPortals, MakePortalOfAMissingFolderLeavesTheFenceAsItWas) {
    const auto before = h.store->document();
    h.store->makePortal(fence.id, h.root / "missing");
    h.drain();
    EXPECT_EQ(h.store->document(), before);
}

TEST_F(FolderPortals, EveryRefreshGivesNewIds) {
    h.store->makePortalBlocking(fence.id, folder);
    const auto first = h.store->portalContents().at(fence.id);
    h.store->refreshPortalBlocking(fence.id);
    const auto second = h.store->portalContents().at(fence.id);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i].id, second[i].id);
}

TEST_F(FolderPortals, AChangeInTheFolderRefreshesThePortal) {
    makePortalAndWait();
    waitUntilWatching();
    writeText(folder / "c.txt", "c");
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "c.txt", "Sub"}));
    fs::remove(folder / "a.txt");
    EXPECT_TRUE(waitShown({"b.txt", "c.txt", "Sub"}));
}

TEST_F(FolderPortals, RenamedFolderStaysBound) {
    makePortalAndWait();
    waitUntilWatching();
    fs::rename(folder, h.root / "Renamed");
    writeText(h.root / "Renamed" / "new.txt", "n");
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "new.txt", "Sub"}));
}

TEST_F(FolderPortals, DeletedFolderLeavesTheLastListing) {
    makePortalAndWait();
    waitUntilWatching();
    // Quiet first (the probes' own events, the debounced save), so that the next queued task can
    // only be the watcher reporting the deletion.
    h.loop->runFor(400ms);
    ASSERT_TRUE(h.waitFor([&] { return h.loop->pendingCount() == 0; }));
    fs::remove_all(folder);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (h.loop->pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GT(h.loop->pendingCount(), 0u) << "the portal's watcher never reported the deletion";
    // The report runs, and with it the refresh, which cannot resolve the folder.
    ASSERT_TRUE(h.waitFor([&] { return h.loop->pendingCount() == 0; }));
    h.drain();
    EXPECT_EQ(shown(), (std::vector<std::string>{"a.txt", "b.txt", "Sub"}));
}

TEST_F(FolderPortals, DroppingAFileAlreadyThereMovesNothing) {
    h.store->makePortalBlocking(fence.id, folder);
    const auto failures =
        h.store->moveIntoPortalBlocking(fence.id, {folder / "a.txt", folder.string() + "/./b.txt"});
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(entryExists(folder / "a 2.txt"));
    EXPECT_EQ(readText(folder / "a.txt"), "a");
}

TEST_F(FolderPortals, DroppingANameClashMovesInUnderTheNextFreeName) {
    h.store->makePortalBlocking(fence.id, folder);
    writeText(h.desktop / "a.txt", "dropped");
    writeText(h.desktop / "Sub" / "x.txt", "x");
    const auto failures = h.store->moveIntoPortalBlocking(fence.id, {h.desktop / "a.txt", h.desktop / "Sub"});
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(readText(folder / "a 2.txt"), "dropped");
    EXPECT_EQ(readText(folder / "a.txt"), "a");
    EXPECT_EQ(readText(folder / "Sub 2" / "x.txt"), "x");
    EXPECT_THAT(shown(), ::testing::ElementsAre("a 2.txt", "a.txt", "b.txt", "Sub", "Sub 2"));
}

TEST_F(FolderPortals, AsynchronousDropAcrossFileSystemsRefreshes) {
    makePortalAndWait();
    TempFolder memory("/dev/shm");
    writeText(memory / "from-shm.txt", "s");
    h.store->moveIntoPortal(fence.id, {memory / "from-shm.txt"});
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "from-shm.txt", "Sub"}));
    EXPECT_FALSE(entryExists(memory / "from-shm.txt"));
}

TEST_F(FolderPortals, MoveIntoPortalBlockingErrorMap) {
    writeText(h.desktop / "x.txt", "x");
    writeText(h.desktop / "y.txt", "y");
    const std::vector<Url> urls = {h.desktop / "x.txt", h.desktop / "y.txt"};
    // Not a portal, no such fence, and a portal whose folder is gone: every URL with code 512.
    fs::create_directories(h.root / "Gone");
    const Fence gone = h.addCollection("gone");
    h.store->makePortalBlocking(gone.id, h.root / "Gone");
    fs::remove_all(h.root / "Gone");
    for (const Uuid& id : {fence.id, Uuid::random(), gone.id}) {
        const auto failures = h.store->moveIntoPortalBlocking(id, urls);
        ASSERT_EQ(failures.size(), 2u);
        for (const auto& [url, error] : failures) {
            EXPECT_EQ(error.code, 512);
            EXPECT_EQ(error.domain, "file");
        }
    }
    // A move that fails inside a portal is reported with its own error; the file stays.
    h.store->makePortalBlocking(fence.id, folder);
    const auto failures =
        h.store->moveIntoPortalBlocking(fence.id, {h.desktop / "missing.txt", h.desktop / "x.txt"});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.begin()->first, h.desktop / "missing.txt");
    EXPECT_EQ(failures.begin()->second.domain, "posix");
    EXPECT_TRUE(entryExists(folder / "x.txt"));
    EXPECT_TRUE(entryExists(h.desktop / "y.txt"));
}

TEST_F(FolderPortals, DroppingAFolderIntoItselfFailsAndKeepsIt) {
    h.store->makePortalBlocking(fence.id, folder / "Sub");
    const auto failures = h.store->moveIntoPortalBlocking(fence.id, {folder});
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_TRUE(entryExists(folder / "Sub" / "deep.txt"));
}

TEST_F(FolderPortals, TwoPortalsOntoOneFolderKeepWorkingAfterOneIsRemoved) {
    makePortalAndWait();
    const Fence second = h.addCollection("second");
    h.store->makePortal(second.id, folder);
    ASSERT_TRUE(h.waitFor([&] { return h.store->portalContents().count(second.id) == 1; }));
    waitUntilWatching();
    h.store->removeFenceKeepingFiles(second.id);
    writeText(folder / "after.txt", "x");
    EXPECT_TRUE(waitShown({"a.txt", "after.txt", "b.txt", "Sub"}));
}

TEST(FolderPortalsStartUp, EveryPortalIsListedAndWatchedAndEveryCollectionGetsItsStorageWatcher) {
    StoreHarness h;
    writeText(h.root / "One" / "x.txt", "x");
    Fence portal = collectionFence("portal");
    portal.source =
        FenceSource::folder({*BookmarkResolver::makeBookmark(h.root / "One"), (h.root / "One").string()});
    Fence collection = collectionFence("collection");
    Fence lost = collectionFence("lost portal");
    lost.source = FenceSource::folder({Bytes{1, 2, 3}, "/nowhere"});
    for (const auto& f : {portal, collection, lost}) h.store->addFence(f);
    EXPECT_TRUE(h.store->hasWatcher(portal.id));      // addFence watches a portal's folder…
    EXPECT_TRUE(h.store->hasWatcher(collection.id));  // …and a collection's storage folder
    h.store->saveNow();
    h.drain();
    const Url dir = h.store->directory();
    h.store.reset();  // a new launch: the document is loaded, nothing is listed or watched yet
    h.store = FenceStore::create(h.loop, SystemFolders{h.data, h.desktop}, dir);
    ASSERT_EQ(h.store->document().fences.size(), 3u);
    EXPECT_FALSE(h.store->hasWatcher(portal.id));
    h.store->startWatchingAllPortals();
    EXPECT_TRUE(h.store->hasWatcher(portal.id));
    EXPECT_TRUE(h.store->hasWatcher(collection.id));
    EXPECT_FALSE(h.store->hasWatcher(lost.id));
    ASSERT_TRUE(h.waitFor([&] { return h.store->portalContents().count(portal.id) == 1; }));
    EXPECT_EQ(h.store->portalContents().at(portal.id).size(), 1u);
    EXPECT_EQ(h.store->portalContents().count(lost.id), 0u);
}
