#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/PathRules.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

class FenceStoreStorageTest : public ::testing::Test {
protected:
    StoreHarness h;
    Fence fence = h.addCollection();  // addFence starts the storage watcher
    fs::path storage() const { return h.store->itemsDirectory(fence.id); }

    std::vector<std::string> names() const { return h.names(fence.id); }
    bool waitForNames(std::vector<std::string> expected) {
        return h.waitFor([&] { return names() == expected; });
    }
    // The watcher opens its folder asynchronously; a change made before that is seen only with the
    // next one. Waits until a probe file shows up as an item and has gone again.
    void waitUntilWatching() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            writeText(storage() / ("probe" + std::to_string(attempt)), "p");
            if (h.waitFor([&] { return !h.items(fence.id).empty(); }, 500ms)) break;
        }
        ASSERT_FALSE(h.items(fence.id).empty());
        for (const auto& entry : fs::directory_iterator(storage())) fs::remove(entry.path());
        ASSERT_TRUE(waitForNames({}));
    }
    // Runs a reconcile to its end, without the watcher.
    void reconcileNow() {
        h.store->reconcileManagedStorage(fence.id);
        h.drain();
    }
};

}  // namespace

TEST_F(FenceStoreStorageTest, AddFenceWatchesTheStorageFolder) {
    EXPECT_TRUE(h.store->hasWatcher(fence.id));
    EXPECT_TRUE(fs::is_directory(storage()));
}

TEST_F(FenceStoreStorageTest, DraggingAFileOutDropsItsItem) {
    waitUntilWatching();
    writeText(h.desktop / "report.pdf", "r");
    h.store->addItemsBlocking({h.desktop / "report.pdf"}, fence.id, true);
    ASSERT_EQ(names(), std::vector<std::string>{"report.pdf"});
    fs::rename(storage() / "report.pdf", h.desktop / "report.pdf");  // the file manager's drag
    EXPECT_TRUE(waitForNames({}));
    EXPECT_EQ(readText(h.desktop / "report.pdf"), "r");
}

TEST_F(FenceStoreStorageTest, RenamingInsideKeepsTheItemUnderItsNewName) {
    waitUntilWatching();
    writeText(h.desktop / "a.txt", "a");
    h.store->addItemsBlocking({h.desktop / "a.txt"}, fence.id, true);
    const Uuid id = h.items(fence.id).at(0).id;
    fs::rename(storage() / "a.txt", storage() / "b.txt");
    ASSERT_TRUE(waitForNames({"b.txt"}));
    h.loop->runFor(400ms);  // any further reconcile finds nothing to add
    reconcileNow();
    ASSERT_EQ(h.items(fence.id).size(), 1u);
    EXPECT_EQ(h.items(fence.id)[0].id, id);
}

TEST_F(FenceStoreStorageTest, CopiedInFileBecomesANewManagedItemAtTheEnd) {
    waitUntilWatching();
    writeText(h.root / "Apps" / "Tool.app", "t");
    h.store->addItemsBlocking({h.root / "Apps" / "Tool.app"}, fence.id, true);
    const auto before = std::chrono::system_clock::now();
    fs::copy_file(h.root / "Apps" / "Tool.app", storage() / "notes.txt");
    ASSERT_TRUE(waitForNames({"Tool.app", "notes.txt"}));
    const FenceItem added = h.items(fence.id).at(1);
    EXPECT_TRUE(added.managed);
    EXPECT_GE(added.addedAt, before);
    EXPECT_EQ(added.fallbackName, "notes.txt");
}

// A hidden file dropped into a fence is moved into its storage like any other: it must stay in
// sight as an item. Only the moves' own work folders never become items.
TEST_F(FenceStoreStorageTest, HiddenFilesAreItemsWorkFoldersNeverAndSubfoldersAreOneItem) {
    waitUntilWatching();
    writeText(storage() / ".zandle-move-1234" / "part", "partial copy");
    writeText(storage() / ".zandle-leaving-5678" / "old", "being removed");
    writeText(storage() / "Archive" / "inner.txt", "i");
    writeText(storage() / ".notes", "hidden");
    const auto sortedNames = [&] {
        std::vector<std::string> found = names();
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> expected{".notes", "Archive"};
    ASSERT_TRUE(h.waitFor([&] { return sortedNames() == expected; }));
    reconcileNow();
    EXPECT_EQ(sortedNames(), expected);
}

TEST_F(FenceStoreStorageTest, AHiddenFileDroppedIntoTheFenceStaysAnItem) {
    waitUntilWatching();
    const fs::path dropped = h.desktop / ".config-backup";
    writeText(dropped, "settings");
    h.store->addItemsBlocking({dropped}, fence.id, true);
    ASSERT_TRUE(entryExists(storage() / ".config-backup"));
    reconcileNow();
    EXPECT_EQ(names(), std::vector<std::string>{".config-backup"});
}

TEST_F(FenceStoreStorageTest, ItemWhoseFileMovedIntoASubfolderIsDropped) {
    waitUntilWatching();
    writeText(h.desktop / "a.txt", "a");
    h.store->addItemsBlocking({h.desktop / "a.txt"}, fence.id, true);
    fs::create_directories(storage() / "Archive");
    fs::rename(storage() / "a.txt", storage() / "Archive" / "a.txt");
    EXPECT_TRUE(waitForNames({"Archive"}));
}

TEST_F(FenceStoreStorageTest, UnmanagedItemsStayEvenWhenTheirFileIsGone) {
    waitUntilWatching();
    writeText(h.root / "Apps" / "Tool.app", "t");
    h.store->addItemsBlocking({h.root / "Apps" / "Tool.app"}, fence.id, true);
    fs::remove(h.root / "Apps" / "Tool.app");
    writeText(storage() / "poke.txt", "p");
    ASSERT_TRUE(waitForNames({"Tool.app", "poke.txt"}));
}

TEST_F(FenceStoreStorageTest, DeletedFolderDropsEveryManagedItem) {
    writeText(h.desktop / "a.txt", "a");
    h.store->addItemsBlocking({h.desktop / "a.txt"}, fence.id, true);
    fs::remove_all(storage());
    reconcileNow();
    EXPECT_TRUE(h.items(fence.id).empty());
}

TEST_F(FenceStoreStorageTest, ReconcileForAPortalOrARemovedFenceChangesNothing) {
    fs::create_directories(h.root / "Mirror");
    writeText(storage() / "x.txt", "x");
    const Fence portal = h.addCollection("portal");
    h.store->makePortalBlocking(portal.id, h.root / "Mirror");
    const auto documentBefore = h.store->document();
    int changes = 0;
    auto subscription = h.store->observeChanges([&] { ++changes; });
    h.store->reconcileManagedStorage(portal.id);
    h.store->reconcileManagedStorage(Uuid::random());
    h.store->applyManagedReconcile(portal.id, {storage() / "x.txt"},
                                   h.store->buildItems({storage() / "x.txt"}, fence.id));
    h.drain();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(h.store->document(), documentBefore);
}

TEST_F(FenceStoreStorageTest, ReconcileThatFindsNothingToChangeSendsNoSignal) {
    writeText(h.desktop / "a.txt", "a");
    h.store->addItemsBlocking({h.desktop / "a.txt"}, fence.id, true);
    int changes = 0;
    auto subscription = h.store->observeChanges([&] { ++changes; });
    reconcileNow();
    EXPECT_EQ(changes, 0);
}

// A file that reached the storage folder while Zandle was not running (a crash between an add's
// move and the save) shows as soon as the store starts watching, without waiting for another change.
TEST_F(FenceStoreStorageTest, StartingReconcilesWhatArrivedWhileAway) {
    h.store->saveNow();  // a store that was saved with this fence…
    h.store->waitForSaves();
    h.store->ioQueue().waitUntilIdle();
    const Path dir = h.store->directory();
    h.store.reset();
    writeText(dir / "FencedItems" / fence.id.toString() / "while-away.txt", "w");  // …a file put in meanwhile
    h.store = FenceStore::create(h.loop, SystemFolders{h.data, h.desktop}, dir);
    h.store->startWatchingAllPortals();
    EXPECT_TRUE(h.store->hasWatcher(fence.id));
    EXPECT_TRUE(h.waitFor([&] { return h.items(fence.id).size() == 1; }));
    writeText(dir / "FencedItems" / fence.id.toString() / "poke.txt", "p");
    EXPECT_TRUE(h.waitFor([&] { return h.items(fence.id).size() == 2; }));
}

// The add/reconcile race: files are added while the watcher (and extra reconciles) run; every file
// ends with exactly one item.
TEST_F(FenceStoreStorageTest, ManyFilesAddedWhileReconcilingGetOneItemEach) {
    constexpr int fileCount = 120;
    std::vector<fs::path> urls;
    for (int i = 0; i < fileCount; ++i) {
        urls.push_back(h.desktop / ("file" + std::to_string(i) + ".txt"));
        writeText(urls.back(), std::to_string(i));
    }
    for (int batch = 0; batch < fileCount; batch += 10) {
        h.store->addItems(std::vector<fs::path>(urls.begin() + batch, urls.begin() + batch + 10), fence.id,
                          true);
        h.store->reconcileManagedStorage(fence.id);
        h.loop->runFor(5ms);
    }
    auto oneItemPerFile = [&] {
        const auto items = h.items(fence.id);
        if (items.size() != fileCount) return false;
        std::set<std::string> paths;
        for (const auto& item : items)
            if (auto url = BookmarkResolver::resolve(item.bookmark))
                paths.insert(PathRules::standardized(*url));
        return paths.size() == fileCount;
    };
    ASSERT_TRUE(h.waitFor(oneItemPerFile, 20s));
    h.loop->runFor(600ms);  // the watcher's last reconciles
    h.drain();
    EXPECT_TRUE(oneItemPerFile()) << h.items(fence.id).size() << " items";
}

// The race made deterministic: a reconcile listed the folder before addItems moved a file in, and
// its merge arrives after the insertion. The item is kept, not dropped and re-added.
TEST_F(FenceStoreStorageTest, StaleListingDoesNotDropAFreshlyAddedItem) {
    const std::vector<Path> staleListing;  // listed while the folder was still empty
    writeText(h.desktop / "fresh.txt", "f");
    h.store->addItemsBlocking({h.desktop / "fresh.txt"}, fence.id, true);
    const Uuid id = h.items(fence.id).at(0).id;
    h.store->applyManagedReconcile(fence.id, staleListing, {});
    ASSERT_EQ(h.items(fence.id).size(), 1u);
    EXPECT_EQ(h.items(fence.id)[0].id, id);
    // And a merge whose built items hold the same file adds nothing.
    h.store->applyManagedReconcile(fence.id, {storage() / "fresh.txt"},
                                   h.store->buildItems({storage() / "fresh.txt"}, fence.id));
    EXPECT_EQ(h.items(fence.id).size(), 1u);
}

// The user deletes the whole storage folder; a later drop makes it again, and the fence follows
// the new folder's changes.
TEST_F(FenceStoreStorageTest, DeletedStorageFolderIsWatchedAgainOnceItIsMadeAgain) {
    waitUntilWatching();
    writeText(h.desktop / "a.txt", "a");
    h.store->addItemsBlocking({h.desktop / "a.txt"}, fence.id, true);
    fs::remove_all(storage());
    ASSERT_TRUE(waitForNames({}));
    writeText(h.desktop / "b.txt", "b");
    h.store->addItemsBlocking({h.desktop / "b.txt"}, fence.id, true);  // makes the folder again
    ASSERT_EQ(names(), std::vector<std::string>{"b.txt"});
    for (int attempt = 0; attempt < 20; ++attempt) {
        writeText(storage() / ("late" + std::to_string(attempt) + ".txt"), "l");
        if (h.waitFor([&] { return names().size() > 1; }, 500ms)) break;
    }
    EXPECT_GT(names().size(), 1u);
}

// ---- removeFence: its file steps ----

TEST_F(FenceStoreStorageTest, RemoveFenceSendsStoredFilesToTheDesktopUnderFreeNamesAndTheFolderGoes) {
    writeText(h.desktop / "report.pdf", "stored");
    h.store->addItemsBlocking({h.desktop / "report.pdf"}, fence.id, true);
    writeText(h.desktop / "report.pdf", "desktop's own");
    writeText(h.store->itemsDirectory(fence.id) / ".hidden", "h");
    writeText(h.store->itemsDirectory(fence.id) / "Folder" / "in.txt", "i");
    h.store->removeFence(fence.id);
    EXPECT_FALSE(h.store->fence(fence.id));
    EXPECT_FALSE(h.store->hasWatcher(fence.id));
    h.drain();
    EXPECT_EQ(readText(h.desktop / "report 2.pdf"), "stored");
    EXPECT_EQ(readText(h.desktop / "report.pdf"), "desktop's own");
    EXPECT_EQ(readText(h.desktop / ".hidden"), "h");
    EXPECT_EQ(readText(h.desktop / "Folder" / "in.txt"), "i");
    EXPECT_FALSE(entryExists(h.store->itemsDirectory(fence.id)));
    EXPECT_TRUE(fs::is_empty(h.store->itemsDirectory(fence.id).parent_path())) << "its marker stayed";
}

// The return is not finished: the next start, with a Desktop that takes files again, finishes it.
TEST_F(FenceStoreStorageTest, RemoveFenceLeavesAFileThatCannotMoveAndItsFolder) {
    const fs::path stored = storage();
    writeText(stored / "stuck.txt", "s");
    fs::remove_all(h.desktop);
    writeText(h.desktop, "the desktop is a file now");  // every move to it fails
    h.store->removeFence(fence.id);
    h.drain();
    EXPECT_EQ(readText(stored / "stuck.txt"), "s");

    h.store->saveNow();

    h.store->waitForSaves();
    h.store.reset();
    fs::remove(h.desktop);
    fs::create_directories(h.desktop);
    h.store = FenceStore::create(h.loop, SystemFolders{h.data, h.desktop}, h.data / "Zandle");
    h.store->recoverStrandedStorage();
    h.drain();
    EXPECT_EQ(readText(h.desktop / "stuck.txt"), "s");
    EXPECT_TRUE(fs::is_empty(stored.parent_path()));
}

TEST_F(FenceStoreStorageTest, RemoveFenceKeepingFilesLeavesTheFolder) {
    writeText(h.desktop / "a.txt", "a");
    h.store->addItemsBlocking({h.desktop / "a.txt"}, fence.id, true);
    h.store->removeFenceKeepingFiles(fence.id);
    h.drain();
    EXPECT_EQ(readText(h.store->itemsDirectory(fence.id) / "a.txt"), "a");
    EXPECT_FALSE(entryExists(h.desktop / "a.txt"));
}

TEST_F(FenceStoreStorageTest, RemoveUnknownFenceStillRunsItsStepsHarmlessly) {
    // A fence with a stored file, and a loose file on the Desktop: neither may be touched.
    writeText(h.desktop / "kept.txt", "k");
    h.store->addItemsBlocking({h.desktop / "kept.txt"}, fence.id, true);
    writeText(h.desktop / "loose.txt", "x");
    h.drain();
    const Path stored = storage() / "kept.txt";
    ASSERT_EQ(readText(stored), "k");
    const FenceDocument before = h.store->document();

    int changes = 0;
    auto subscription = h.store->observeChanges([&] { ++changes; });
    h.store->removeFence(Uuid::random());
    h.drain();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(h.store->document(), before);
    EXPECT_EQ(readText(stored), "k");
    EXPECT_FALSE(entryExists(h.desktop / "kept.txt"));
    EXPECT_EQ(readText(h.desktop / "loose.txt"), "x");
}
