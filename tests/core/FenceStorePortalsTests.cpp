#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <thread>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderListing.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

class FenceStorePortalsTest : public ::testing::Test {
protected:
    StoreHarness h;
    fs::path folder = h.root / "Mirrored";
    Fence fence = h.addCollection("portal");

    FenceStorePortalsTest() {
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
            if (entry.path().filename().string().starts_with("probe")) fs::remove(entry.path());
        ASSERT_TRUE(waitShown({"a.txt", "b.txt", "Sub"}));
    }
};

}  // namespace

TEST_F(FenceStorePortalsTest, BindingACollectionFenceReplacesItsItemsWithTheFolder) {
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

TEST_F(FenceStorePortalsTest, MakePortalForAnUnknownFenceChangesNothing) {
    const auto before = h.store->document();
    const Uuid unknown = Uuid::random();
    h.store->makePortal(unknown, folder);
    h.store->makePortalBlocking(unknown, folder);
    h.drain();
    EXPECT_EQ(h.store->document(), before);
    EXPECT_EQ(h.store->portalContents().count(unknown), 0u);
}

TEST_F(FenceStorePortalsTest, MakePortalOfAMissingFolderLeavesTheFenceAsItWas) {
    const auto before = h.store->document();
    h.store->makePortal(fence.id, h.root / "missing");
    h.drain();
    EXPECT_EQ(h.store->document(), before);
}

// The grid keeps a cell for as long as its item id lives, so an entry keeps its id while it
// stays where it is; a new entry gets a new one.
TEST_F(FenceStorePortalsTest, EntriesKeepTheirIdsAcrossListings) {
    makePortalAndWait();
    waitUntilWatching();
    const auto first = h.store->portalContents().at(fence.id);
    writeText(folder / "c.txt", "c");
    ASSERT_TRUE(waitShown({"a.txt", "b.txt", "c.txt", "Sub"}));
    h.store->refreshPortalBlocking(fence.id);
    const auto second = h.store->portalContents().at(fence.id);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0], first[0]);  // a.txt, untouched: the same item
    EXPECT_EQ(second[1], first[1]);
    EXPECT_EQ(second[3], first[2]);  // Sub
    for (const auto& item : first) EXPECT_NE(second[2].id, item.id);
}

TEST_F(FenceStorePortalsTest, RefreshesWhileOneIsListingCostOneMoreListing) {
    makePortalAndWait();
    const auto before = FolderListing::madeCount();
    for (int i = 0; i < 10; ++i) h.store->refreshPortal(fence.id);  // no main-thread task runs meanwhile
    h.drain();
    EXPECT_EQ(FolderListing::madeCount() - before, 2u);
    EXPECT_THAT(shown(), ::testing::ElementsAre("a.txt", "b.txt", "Sub"));
}

TEST_F(FenceStorePortalsTest, AnOlderListingIsNeverPublishedOverANewerOne) {
    makePortalAndWait();
    h.store->refreshPortal(fence.id);
    h.store->ioQueue().waitUntilIdle();  // listed before c.txt exists; its result not yet applied
    writeText(folder / "c.txt", "c");
    h.store->refreshPortalBlocking(fence.id);
    ASSERT_THAT(shown(), ::testing::ElementsAre("a.txt", "b.txt", "c.txt", "Sub"));
    h.drain();
    EXPECT_THAT(shown(), ::testing::ElementsAre("a.txt", "b.txt", "c.txt", "Sub"));
}

TEST_F(FenceStorePortalsTest, ABurstOfAThousandNewFilesCostsAtMostThreeListings) {
    makePortalAndWait();
    waitUntilWatching();
    h.loop->runFor(400ms);  // the probes' own listings are over
    const auto before = FolderListing::madeCount() + FolderListing::updateCount();
    for (int i = 0; i < 1000; ++i) writeText(folder / ("new" + std::to_string(i)), "n");
    ASSERT_TRUE(h.waitFor([&] { return shown().size() == 1003; }, 20s));
    h.loop->runFor(600ms);  // any listing still owed runs now
    h.drain();
    EXPECT_EQ(shown().size(), 1003u);
    // Updates of a few entries count as listings here too.
    EXPECT_LE(FolderListing::madeCount() + FolderListing::updateCount() - before, 3u);
}

// One new file in a listed folder costs a look at that file, not a listing of the folder, and
// reaches viewers as the rows that changed.
TEST_F(FenceStorePortalsTest, AFewChangesAreLookedAtByNameAndPublishedAsRows) {
    h.store->updateFence(fence.id, [](Fence& f) { f.sortOrder = FenceSortOrder::name; });
    makePortalAndWait();
    waitUntilWatching();
    h.loop->runFor(400ms);
    h.drain();
    const std::vector<FenceItem> before = h.store->visibleItems(*h.store->fence(fence.id));
    const std::uint64_t shownVersion = h.store->portalContentsVersion(fence.id);
    const auto listings = FolderListing::madeCount();
    const auto updates = FolderListing::updateCount();

    // What a grid does when told: ask for the rows at once.
    std::vector<bool> rowsWhenTold;
    const Subscription told = h.store->observeFence(fence.id, [&](FenceChange change) {
        if (change == FenceChange::portalContents)
            rowsWhenTold.push_back(
                h.store->portalContentsChange(*h.store->fence(fence.id), shownVersion).has_value());
    });
    writeText(folder / "a2.txt", "new");
    fs::remove(folder / "b.txt");
    ASSERT_TRUE(waitShown({"a.txt", "a2.txt", "Sub"}));
    h.drain();
    EXPECT_EQ(FolderListing::madeCount(), listings);
    EXPECT_GE(FolderListing::updateCount(), updates + 1);

    const Fence current = *h.store->fence(fence.id);
    const std::vector<FenceItem> after = h.store->visibleItems(current);
    ASSERT_EQ(h.store->portalContentsVersion(fence.id), shownVersion + 1);  // both in one update
    EXPECT_EQ(rowsWhenTold, std::vector<bool>{true});
    {
        const auto change = h.store->portalContentsChange(current, shownVersion);
        ASSERT_TRUE(change);
        std::vector<FenceItem> list = before;
        for (const std::size_t row : change->removed) list.erase(list.begin() + std::ptrdiff_t(row));
        for (const auto& [row, item] : change->inserted)
            list.insert(list.begin() + std::ptrdiff_t(row), item);
        EXPECT_EQ(list, after);
        EXPECT_EQ(change->removed, (std::vector<std::size_t>{1}));
        ASSERT_EQ(change->inserted.size(), 1u);
        EXPECT_EQ(change->inserted[0].first, 1u);
        EXPECT_EQ(change->inserted[0].second.fallbackName, "a2.txt");
    }
    // A version the viewer did not show, or a whole listing, has no rows to offer.
    EXPECT_FALSE(h.store->portalContentsChange(current, shownVersion - 1));
    h.store->refreshPortalBlocking(fence.id);
    const std::uint64_t listed = h.store->portalContentsVersion(fence.id);
    EXPECT_FALSE(h.store->portalContentsChange(*h.store->fence(fence.id), listed - 1));
}

// visibleItems of a portal is read by the grid on the main thread: it must not resolve bookmarks
// or sort, whatever the fence's sort order.
TEST_F(FenceStorePortalsTest, VisibleItemsComeSortedFromTheListing) {
    writeText(folder / "tool.desktop", "[Desktop Entry]\nType=Application\nName=Alpha Tool\n");
    writeText(folder / "z.pdf", "z");
    h.store->makePortalBlocking(fence.id, folder);
    const std::vector<std::pair<FenceSortOrder, std::vector<std::string>>> cases = {
        {FenceSortOrder::manual, {"a.txt", "b.txt", "Sub", "Alpha Tool", "z.pdf"}},
        {FenceSortOrder::name, {"a.txt", "Alpha Tool", "b.txt", "Sub", "z.pdf"}},
        {FenceSortOrder::kind, {"Sub", "Alpha Tool", "z.pdf", "a.txt", "b.txt"}},
        {FenceSortOrder::dateAdded, {"a.txt", "b.txt", "Sub", "Alpha Tool", "z.pdf"}},
    };
    for (const auto& [order, expected] : cases) {
        h.store->updateFence(fence.id, [order = order](Fence& f) { f.sortOrder = order; });
        const auto resolutions = BookmarkResolver::resolutionCount();
        const auto items = h.store->visibleItems(*h.store->fence(fence.id));
        EXPECT_EQ(BookmarkResolver::resolutionCount(), resolutions) << rawValue(order);
        std::vector<std::string> names;
        for (const auto& item : items) names.push_back(item.fallbackName);
        EXPECT_EQ(names, expected) << rawValue(order);
    }
}

// The folder deleted and made again (a sync tool or a script that recreates it): the portal
// notices its return through the folder above it and shows it again.
TEST_F(FenceStorePortalsTest, AFolderDeletedAndMadeAgainIsShownAgain) {
    struct Case {
        const char* name;
        fs::path deleted;  // what is removed: the folder, or a folder above it
    };
    const fs::path nested = h.root / "Outer" / "Inner" / "Mirrored";
    writeText(nested / "old.txt", "o");
    for (const Case& c : {Case{"folder", folder}, Case{"its parents", h.root / "Outer"}}) {
        SCOPED_TRACE(c.name);
        const fs::path portalFolder = c.deleted == folder ? folder : nested;
        h.store->makePortal(fence.id, portalFolder);
        ASSERT_TRUE(h.waitFor([&] { return !shown().empty(); }));
        ASSERT_TRUE(runUntilTicking(*h.loop, [&] { return h.store->hasWatcher(fence.id); }));
        h.loop->runFor(100ms);  // the watcher's opening step
        fs::remove_all(c.deleted);
        h.loop->runFor(700ms);  // the deletion is reported and the portal starts waiting for the folder
        const auto lastListing = shown();
        EXPECT_FALSE(lastListing.empty());
        writeText(portalFolder / "again.txt", "a");
        EXPECT_TRUE(waitShown({"again.txt"}));
        // And it is watched again.
        writeText(portalFolder / "later.txt", "l");
        EXPECT_TRUE(waitShown({"again.txt", "later.txt"}));
    }
}

// Whether the shared inotify instance has a watch on `path`'s inode (its fdinfo lists them).
bool kernelWatches(const fs::path& path) {
    std::ifstream in("/proc/self/fdinfo/" + std::to_string(FolderWatcher::sharedNotificationFd()));
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    char inode[32];
    std::snprintf(inode, sizeof inode, "ino:%lx ", static_cast<unsigned long>(st.st_ino));
    return all.find(inode) != std::string::npos;
}

// A removed portal lets go of everything it watched, the folder above a vanished folder included.
TEST_F(FenceStorePortalsTest, RemovingAPortalWaitingForItsFolderStopsWatching) {
    makePortalAndWait();
    waitUntilWatching();
    ASSERT_FALSE(kernelWatches(h.root.path()));
    fs::remove_all(folder);
    // The deletion is reported and the portal watches the folder above for its return.
    ASSERT_TRUE(runUntilTicking(*h.loop, [&] { return kernelWatches(h.root.path()); }));
    h.store->removeFenceKeepingFiles(fence.id);
    EXPECT_FALSE(kernelWatches(h.root.path()));
}

// Deleted and made again before the deletion is even reported: the new folder is watched.
TEST_F(FenceStorePortalsTest, AFolderReplacedAtOnceIsWatchedAnew) {
    makePortalAndWait();
    waitUntilWatching();
    fs::remove_all(folder);
    writeText(folder / "fresh.txt", "f");
    EXPECT_TRUE(waitShown({"fresh.txt"}));
    writeText(folder / "later.txt", "l");
    EXPECT_TRUE(waitShown({"fresh.txt", "later.txt"}));
}

// Moved to another folder on the same volume while shown: the portal follows, and its folder
// reference names the new place from then on.
TEST_F(FenceStorePortalsTest, AFolderMovedElsewhereIsFollowed) {
    const fs::path away = h.root / "Elsewhere" / "Deeper";
    fs::create_directories(away);
    makePortalAndWait();
    waitUntilWatching();
    fs::rename(folder, away / "Moved");
    writeText(away / "Moved" / "new.txt", "n");
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "new.txt", "Sub"}));
    ASSERT_TRUE(h.waitFor([&] {
        return h.store->fence(fence.id)->source.folderRef()->fallbackPath == (away / "Moved").string();
    }));
    const auto ref = *h.store->fence(fence.id)->source.folderRef();
    EXPECT_EQ(BookmarkResolver::resolve(ref.bookmark), away / "Moved");
    // Still watched at its new place.
    writeText(away / "Moved" / "later.txt", "l");
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "later.txt", "new.txt", "Sub"}));
    // Saved: a fresh store finds the folder.
    h.store->saveNow();
    h.store->waitForSaves();
    auto reloaded = FenceStore::create(h.loop, SystemFolders{h.data, h.desktop}, h.store->directory());
    EXPECT_EQ(BookmarkResolver::resolve(reloaded->fence(fence.id)->source.folderRef()->bookmark),
              away / "Moved");
}

TEST_F(FenceStorePortalsTest, AChangeInTheFolderRefreshesThePortal) {
    makePortalAndWait();
    waitUntilWatching();
    writeText(folder / "c.txt", "c");
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "c.txt", "Sub"}));
    fs::remove(folder / "a.txt");
    EXPECT_TRUE(waitShown({"b.txt", "c.txt", "Sub"}));
}

TEST_F(FenceStorePortalsTest, RenamedFolderStaysBound) {
    makePortalAndWait();
    waitUntilWatching();
    fs::rename(folder, h.root / "Renamed");
    writeText(h.root / "Renamed" / "new.txt", "n");
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "new.txt", "Sub"}));
}

TEST_F(FenceStorePortalsTest, DeletedFolderLeavesTheLastListing) {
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

TEST_F(FenceStorePortalsTest, DroppingAFileAlreadyThereMovesNothing) {
    h.store->makePortalBlocking(fence.id, folder);
    const auto failures =
        h.store->moveIntoPortalBlocking(fence.id, {folder / "a.txt", folder.string() + "/./b.txt"});
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(entryExists(folder / "a 2.txt"));
    EXPECT_EQ(readText(folder / "a.txt"), "a");
}

TEST_F(FenceStorePortalsTest, DroppingANameClashMovesInUnderTheNextFreeName) {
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

TEST_F(FenceStorePortalsTest, AsynchronousDropAcrossFileSystemsRefreshes) {
    makePortalAndWait();
    TempFolder memory("/dev/shm");
    writeText(memory / "from-shm.txt", "s");
    h.store->moveIntoPortal(fence.id, {memory / "from-shm.txt"});
    EXPECT_TRUE(waitShown({"a.txt", "b.txt", "from-shm.txt", "Sub"}));
    EXPECT_FALSE(entryExists(memory / "from-shm.txt"));
}

TEST_F(FenceStorePortalsTest, MoveIntoPortalBlockingErrorMap) {
    writeText(h.desktop / "x.txt", "x");
    writeText(h.desktop / "y.txt", "y");
    const std::vector<Path> urls = {h.desktop / "x.txt", h.desktop / "y.txt"};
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

TEST_F(FenceStorePortalsTest, DroppingAFolderIntoItselfFailsAndKeepsIt) {
    h.store->makePortalBlocking(fence.id, folder / "Sub");
    const auto failures = h.store->moveIntoPortalBlocking(fence.id, {folder});
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_TRUE(entryExists(folder / "Sub" / "deep.txt"));
}

TEST_F(FenceStorePortalsTest, TwoPortalsOntoOneFolderKeepWorkingAfterOneIsRemoved) {
    makePortalAndWait();
    const Fence second = h.addCollection("second");
    h.store->makePortal(second.id, folder);
    ASSERT_TRUE(h.waitFor([&] { return h.store->portalContents().count(second.id) == 1; }));
    waitUntilWatching();
    h.store->removeFenceKeepingFiles(second.id);
    writeText(folder / "after.txt", "x");
    EXPECT_TRUE(waitShown({"a.txt", "after.txt", "b.txt", "Sub"}));
}

TEST_F(FenceStorePortalsTest, AtStartUpEveryPortalIsListedAndWatchedAndEveryCollectionGetsItsStorageWatcher) {
    writeText(h.root / "One" / "x.txt", "x");
    Fence portal = collectionFence("portal");
    portal.source =
        FenceSource::folder({*BookmarkResolver::makeBookmark(h.root / "One"), (h.root / "One").string()});
    const Fence& collection = fence;
    Fence lost = collectionFence("lost portal");
    lost.source = FenceSource::folder({Bytes{1, 2, 3}, "/nowhere"});
    for (const auto& f : {portal, lost}) h.store->addFence(f);
    EXPECT_TRUE(h.store->hasWatcher(portal.id));      // addFence watches a portal's folder…
    EXPECT_TRUE(h.store->hasWatcher(collection.id));  // …and a collection's storage folder
    h.store->saveNow();
    h.store->waitForSaves();
    h.drain();
    const Path dir = h.store->directory();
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
