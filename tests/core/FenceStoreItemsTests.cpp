/*
 * Tests how a collection fence takes files in and gives them back, through StoreHarness. Files
 * added from the desktop move into the fence's own storage folder under a free name, applications
 * and system paths stay where they are, and removing an item can send its file back to the
 * desktop. addItems does its moves on the store's IO queue and reaches the fence only once the
 * harness runs the main loop, while the Blocking variants finish before returning. Sort orders of
 * visibleItems, reordering, name fallback for lost files and moves across file systems are checked
 * too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/PathRules.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

// Fixture with one collection fence; the helpers read the fence back from the store on every call,
// so they see its current state, not the copy taken at setup.
class FenceStoreItemsTest : public ::testing::Test {
protected:
    StoreHarness h;
    Fence fence = h.addCollection();
    fs::path storage() const { return h.store->itemsDirectory(fence.id); }

    // at throws when the fence has fewer items, which fails the test instead of reading past the
    // list.
    FenceItem itemAt(std::size_t i) const { return h.items(fence.id).at(i); }
    Fence current() const { return *h.store->fence(fence.id); }
    void setSort(FenceSortOrder order) {
        h.store->updateFence(fence.id, [&](Fence& f) { f.sortOrder = order; });
    }
    std::vector<std::string> visibleNames() const { return h.names(fence.id); }
};

// An item with no bookmark or path, only a fallback name and a date added, so it never resolves to
// a file; used to see where lost items sort.
FenceItem unresolvable(std::string name, Date added = {}) {
    FenceItem item;
    item.id = Uuid::random();
    item.fallbackName = std::move(name);
    item.addedAt = added;
    return item;
}

}  // namespace

TEST_F(FenceStoreItemsTest, StorageFolderAndManagedTests) {
    EXPECT_EQ(storage(), h.data / "Zandle" / "FencedItems" / fence.id.toString());
    // The storage folder itself, with or without a trailing slash, is not a managed URL; entries
    // under it at any depth are, even through "..", but a sibling whose name merely starts the
    // same, or the right path asked of another fence, is not.
    EXPECT_FALSE(h.store->isManagedURL(storage(), fence.id));
    EXPECT_FALSE(h.store->isManagedURL(storage().string() + "/", fence.id));
    EXPECT_TRUE(h.store->isManagedURL(storage() / "a.txt", fence.id));
    EXPECT_TRUE(h.store->isManagedURL(storage() / "Archive" / "a.txt", fence.id));
    EXPECT_TRUE(h.store->isManagedURL(storage() / "x" / ".." / "a.txt", fence.id));
    EXPECT_FALSE(h.store->isManagedURL(storage().string() + "X/a.txt", fence.id));
    EXPECT_FALSE(h.store->isManagedURL(storage() / "a.txt", Uuid::random()));
}

TEST_F(FenceStoreItemsTest, AddingADesktopFileTakesItIntoStorage) {
    writeText(h.desktop / "report.pdf", "R");
    h.store->addItems({h.desktop / "report.pdf"}, fence.id, true);
    // addItems returns before the move is done; waitFor runs the loop until the item reaches the
    // fence.
    ASSERT_TRUE(h.waitFor([&] { return h.items(fence.id).size() == 1; }));
    const FenceItem item = itemAt(0);
    EXPECT_TRUE(item.managed);
    EXPECT_EQ(item.fallbackName, "report.pdf");
    EXPECT_EQ(h.store->resolvedURL(item), storage() / "report.pdf");
    EXPECT_EQ(readText(storage() / "report.pdf"), "R");
    EXPECT_FALSE(entryExists(h.desktop / "report.pdf"));
}

TEST_F(FenceStoreItemsTest, SecondFileOfTheSameNameGetsTheNextFreeName) {
    writeText(h.desktop / "report.pdf", "1");
    writeText(h.root / "Downloads" / "report.pdf", "2");
    h.store->addItemsBlocking({h.desktop / "report.pdf"}, fence.id, true);
    h.store->addItemsBlocking({h.root / "Downloads" / "report.pdf"}, fence.id, true);
    ASSERT_EQ(h.items(fence.id).size(), 2u);
    EXPECT_EQ(itemAt(1).fallbackName, "report.pdf");
    // fallbackName keeps the name the file was added under, while resolvedName reads the real
    // file, renamed to "report 2.pdf" because "report.pdf" was taken in storage.
    EXPECT_EQ(h.store->resolvedName(itemAt(1)), "report 2.pdf");
    EXPECT_EQ(readText(storage() / "report 2.pdf"), "2");
}

TEST_F(FenceStoreItemsTest, ApplicationsAndSystemFoldersStayInPlace) {
    writeText(h.root / "Downloads" / "Tool.APP" / "Contents", "x");
    h.store->addItemsBlocking({h.root / "Downloads" / "Tool.APP"}, fence.id, true);
    ASSERT_EQ(h.items(fence.id).size(), 1u);
    EXPECT_FALSE(itemAt(0).managed);
    EXPECT_TRUE(entryExists(h.root / "Downloads" / "Tool.APP"));
    // The .app suffix counts in any case (Tool.APP stays unmanaged in Downloads), but the top
    // folders must match in case, and "/usrx" or "x.apps" do not count as /usr or .app.
    for (const char* path :
         {"/Applications/Safari.app", "/Applications/Notes", "/System/Library/x", "/Volumes/USB/a.txt",
          "/usr/share/applications/gedit.desktop", "/opt/tool/bin", "/media/usb/a.txt",
          "/run/media/me/usb/a.txt", "/mnt/data/a.txt", "/home/me/Tool.app"})
        EXPECT_TRUE(PathRules::isLeftInPlace(path)) << path;
    for (const char* path :
         {"/home/me/Desktop/a.txt", "/applications/x", "/usrx/a", "/home/me/app", "/tmp/x.apps"})
        EXPECT_FALSE(PathRules::isLeftInPlace(path)) << path;
}

TEST_F(FenceStoreItemsTest, FileAlreadyInStorageIsNotMoved) {
    writeText(storage() / "kept.txt", "k");
    // A file already in this fence's storage is taken as managed where it lies, with no second
    // copy under a free name.
    h.store->addItemsBlocking({storage() / "kept.txt"}, fence.id, true);
    ASSERT_EQ(h.items(fence.id).size(), 1u);
    EXPECT_TRUE(itemAt(0).managed);
    EXPECT_EQ(h.store->resolvedURL(itemAt(0)), storage() / "kept.txt");
    EXPECT_FALSE(entryExists(storage() / "kept 2.txt"));
}

TEST_F(FenceStoreItemsTest, SameFileTwiceInOneCallGivesOneItemAndOneDiagnostic) {
    writeText(h.desktop / "twice.txt", "t");
    ::testing::internal::CaptureStderr();
    h.store->addItemsBlocking({h.desktop / "twice.txt", h.desktop / "twice.txt"}, fence.id, true);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.items(fence.id).size(), 1u);
    EXPECT_THAT(errors, ::testing::StartsWith("Zandle: moveIntoStorage failed for twice.txt: "));
}

TEST_F(FenceStoreItemsTest, DedupeAddsNothingForAFileAlreadyInTheFenceButStillSaves) {
    writeText(h.root / "Apps" / "Tool.app" / "x", "x");
    h.store->addItemsBlocking({h.root / "Apps" / "Tool.app"}, fence.id, true);
    int changes = 0;
    auto subscription = h.store->observeChanges([&] { ++changes; });
    // With dedupe on, the same application adds no item, yet observers still hear a change; with
    // it off below, a second item for it is added.
    h.store->addItemsBlocking({h.root / "Apps" / "Tool.app"}, fence.id, true);
    EXPECT_EQ(h.items(fence.id).size(), 1u);
    EXPECT_GE(changes, 1);
    h.store->addItemsBlocking({h.root / "Apps" / "Tool.app"}, fence.id, false);
    EXPECT_EQ(h.items(fence.id).size(), 2u);
}

TEST_F(FenceStoreItemsTest, AddItemsRefusesAFolderPortalBeforeMovingAnyFile) {
    fs::create_directories(h.root / "Mirrored");
    h.store->makePortalBlocking(fence.id, h.root / "Mirrored");
    ASSERT_TRUE(current().source.isFolder());
    writeText(h.desktop / "dropped.txt", "d");
    // Both the asynchronous and the blocking add are refused for a folder portal before any move,
    // so the file is still on the desktop afterwards.
    h.store->addItems({h.desktop / "dropped.txt"}, fence.id, true);
    h.store->addItemsBlocking({h.desktop / "dropped.txt"}, fence.id, true);
    h.drain();
    EXPECT_TRUE(entryExists(h.desktop / "dropped.txt"));
    EXPECT_FALSE(entryExists(storage() / "dropped.txt"));
    // And a fence that does not exist takes nothing either.
    h.store->addItems({h.desktop / "dropped.txt"}, Uuid::random(), true);
    h.drain();
    EXPECT_TRUE(entryExists(h.desktop / "dropped.txt"));
}

TEST_F(FenceStoreItemsTest, FilesComeBackWhenTheFenceGoesAwayDuringTheAdd) {
    writeText(h.desktop / "late.txt", "l");
    const auto stored = h.store->itemsDirectory(fence.id) / "late.txt";
    h.store->addItems({h.desktop / "late.txt"}, fence.id, true);
    // The move into storage has happened; its result has not reached the main thread yet.
    h.store->ioQueue().waitUntilIdle();
    ASSERT_TRUE(entryExists(stored));
    ASSERT_FALSE(entryExists(h.desktop / "late.txt"));
    h.store->removeFenceKeepingFiles(fence.id);
    h.drain();
    EXPECT_EQ(readText(h.desktop / "late.txt"), "l");
    EXPECT_FALSE(entryExists(stored));
}

TEST_F(FenceStoreItemsTest, MoveItemReorders) {
    for (const char* name : {"a", "b", "c"}) writeText(h.root / "Apps" / (std::string(name) + ".app"), name);
    h.store->addItemsBlocking({h.root / "Apps/a.app", h.root / "Apps/b.app", h.root / "Apps/c.app"}, fence.id,
                              true);
    // The first letter of each item's fallbackName, in fence order.
    const auto ids = [&] {
        std::string s;
        for (const auto& i : h.items(fence.id)) s += i.fallbackName[0];
        return s;
    };
    const Uuid a = itemAt(0).id, b = itemAt(1).id, c = itemAt(2).id;
    // An empty target moves the item to the end and a target id puts it before that item: "abc"
    // becomes "bca", a before b gives "abc", c before a gives "cab"; onto itself or before an
    // unknown item changes nothing.
    h.store->moveItem(fence.id, a, std::nullopt);
    EXPECT_EQ(ids(), "bca");
    h.store->moveItem(fence.id, a, b);
    EXPECT_EQ(ids(), "abc");
    h.store->moveItem(fence.id, b, b);  // dropped on its own cell
    EXPECT_EQ(ids(), "abc");
    h.store->moveItem(fence.id, c, a);
    EXPECT_EQ(ids(), "cab");
    h.store->moveItem(fence.id, Uuid::random(), a);
    EXPECT_EQ(ids(), "cab");
}

TEST_F(FenceStoreItemsTest, NameOrderIsTheFileManagersOrder) {
    std::vector<fs::path> urls;
    for (const char* name : {"file10.app", "Banana.app", "file2.app", "apple.app", "Apple.app"}) {
        writeText(h.root / "Apps" / name, "x");
        urls.push_back(h.root / "Apps" / name);
    }
    h.store->addItemsBlocking(urls, fence.id, true);
    setSort(FenceSortOrder::name);
    // Names compare without regard to case and with numbers by value, so file2 comes before file10
    // and both spellings of apple come before Banana.
    EXPECT_THAT(visibleNames(),
                ::testing::ElementsAre("apple.app", "Apple.app", "Banana.app", "file2.app", "file10.app"));
}

TEST_F(FenceStoreItemsTest, KindOrderKeepsManualOrderWithinAnExtensionAndPutsLostItemsLast) {
    std::vector<fs::path> urls;
    for (const char* name : {"b.pdf", "x.app", "a.pdf", "notes.md", "Makefile"}) {
        writeText(h.root / "Apps" / name, "x");
        urls.push_back(h.root / "Apps" / name);
    }
    h.store->addItemsBlocking(urls, fence.id, true);  // x.app stays in place; the others move
    // After these inserts the manual order reads lost0.pdf, b.pdf, lost1.aaa, x.app, a.pdf,
    // notes.md, Makefile, lost2.zzz.
    h.store->updateFence(fence.id, [&](Fence& f) {
        auto& items = *f.source.itemList();
        items.insert(items.begin() + 1, unresolvable("lost1.aaa"));
        items.push_back(unresolvable("lost2.zzz"));
        items.insert(items.begin(), unresolvable("lost0.pdf"));
    });
    // Resolved items group by extension (none, then app, md, pdf) and keep manual order within a
    // group, so b.pdf stays before a.pdf; the lost items follow in manual order whatever their
    // extension.
    setSort(FenceSortOrder::kind);
    EXPECT_THAT(visibleNames(), ::testing::ElementsAre("Makefile", "x.app", "notes.md", "b.pdf", "a.pdf",
                                                       "lost0.pdf", "lost1.aaa", "lost2.zzz"));
}

TEST_F(FenceStoreItemsTest, DateAddedOrderShowsTheOldestFirst) {
    using namespace std::chrono;
    h.store->updateFence(fence.id, [&](Fence& f) {
        *f.source.itemList() = {
            unresolvable("new", Date(seconds(300))), unresolvable("old", Date(seconds(100))),
            unresolvable("mid", Date(seconds(200))), unresolvable("old2", Date(seconds(100)))};
    });
    // Oldest first; the two items added at 100 s keep their manual order, old before old2.
    setSort(FenceSortOrder::dateAdded);
    EXPECT_THAT(visibleNames(), ::testing::ElementsAre("old", "old2", "mid", "new"));
}

// Once per call at most, and not at all while the files are unchanged since the last call.
TEST_F(FenceStoreItemsTest, VisibleItemsResolvesEachItemOncePerCall) {
    std::vector<fs::path> urls;
    for (int i = 0; i < 64; ++i) {
        writeText(h.root / "Apps" / ("f" + std::to_string(i) + ".app"), "x");
        urls.push_back(h.root / "Apps" / ("f" + std::to_string(i) + ".app"));
    }
    h.store->addItemsBlocking(urls, fence.id, true);
    h.drain();
    // The first name sort resolves all 64 items; the kind sort and the second name sort resolve
    // none, as the files have not changed since.
    const std::pair<FenceSortOrder, std::uint64_t> calls[] = {
        {FenceSortOrder::name, 64}, {FenceSortOrder::kind, 0}, {FenceSortOrder::name, 0}};
    for (const auto& [order, resolutions] : calls) {
        setSort(order);
        const auto fenceNow = current();
        // resolutionCount is a process-wide counter, so its growth across one visibleItems call is
        // what that call resolved.
        const auto before = BookmarkResolver::resolutionCount();
        const auto items = h.store->visibleItems(fenceNow);
        EXPECT_EQ(items.size(), 64u);
        EXPECT_EQ(BookmarkResolver::resolutionCount() - before, resolutions);
    }
}

TEST_F(FenceStoreItemsTest, RemovingAManagedItemReturnsItsFileToTheDesktop) {
    writeText(h.desktop / "report.pdf", "mine");
    h.store->addItemsBlocking({h.desktop / "report.pdf"}, fence.id, true);
    // A new file now holds the original name on the desktop, so the returning file lands at
    // "report 2.pdf" and the newcomer stays as it is.
    writeText(h.desktop / "report.pdf", "someone else's");
    h.store->removeItem(itemAt(0).id, fence.id, true);
    h.drain();
    EXPECT_TRUE(h.items(fence.id).empty());
    EXPECT_EQ(readText(h.desktop / "report 2.pdf"), "mine");
    EXPECT_EQ(readText(h.desktop / "report.pdf"), "someone else's");
    EXPECT_FALSE(entryExists(storage() / "report.pdf"));
}

TEST_F(FenceStoreItemsTest, RemovingWithoutReturnLeavesTheFileInStorage) {
    writeText(h.desktop / "stay.txt", "s");
    h.store->addItemsBlocking({h.desktop / "stay.txt"}, fence.id, true);
    // false keeps the file in storage: the item goes, but its file neither returns nor is deleted.
    h.store->removeItem(itemAt(0).id, fence.id, false);
    h.drain();
    EXPECT_TRUE(h.items(fence.id).empty());
    EXPECT_TRUE(entryExists(storage() / "stay.txt"));
    EXPECT_FALSE(entryExists(h.desktop / "stay.txt"));
}

TEST_F(FenceStoreItemsTest, RemovingAnUnmanagedItemMovesNoFile) {
    writeText(h.root / "Apps" / "Tool.app", "t");
    h.store->addItemsBlocking({h.root / "Apps" / "Tool.app"}, fence.id, true);
    // The unmanaged item was never moved, so even with return asked for, no file reaches the
    // desktop.
    h.store->removeItem(itemAt(0).id, fence.id, true);
    h.drain();
    EXPECT_TRUE(entryExists(h.root / "Apps" / "Tool.app"));
    EXPECT_FALSE(entryExists(h.desktop / "Tool.app"));
}

TEST_F(FenceStoreItemsTest, ResolvedNameFallsBackWhenTheFileIsGone) {
    writeText(h.desktop / "gone.txt", "g");
    h.store->addItemsBlocking({h.desktop / "gone.txt"}, fence.id, true);
    // resolvedName follows the file through a rename; once the file is deleted, resolvedURL is
    // empty, the name falls back to fallbackName, and the item still counts as managed by its
    // fence.
    fs::rename(storage() / "gone.txt", storage() / "renamed.txt");
    EXPECT_EQ(h.store->resolvedName(itemAt(0)), "renamed.txt");
    fs::remove(storage() / "renamed.txt");
    EXPECT_EQ(h.store->resolvedName(itemAt(0)), "gone.txt");
    EXPECT_FALSE(h.store->resolvedURL(itemAt(0)));
    EXPECT_TRUE(h.store->isManagedItem(itemAt(0), fence.id));
}

// The desktop and the store on different file systems: every move crosses the boundary.
TEST_F(FenceStoreItemsTest, AddAcrossDevicesFromTmpfs) {
    // /dev/shm is a separate tmpfs, so a plain rename cannot cross to storage; the 100000 bytes
    // check that the whole content arrives and the source is gone.
    TempFolder shmDesktop("/dev/shm");
    writeText(shmDesktop / "cross.bin", std::string(100000, 'c'));
    h.store->addItemsBlocking({shmDesktop / "cross.bin"}, fence.id, true);
    ASSERT_EQ(h.items(fence.id).size(), 1u);
    EXPECT_TRUE(h.items(fence.id)[0].managed);
    EXPECT_FALSE(entryExists(shmDesktop / "cross.bin"));
    EXPECT_EQ(readText(h.store->itemsDirectory(fence.id) / "cross.bin"), std::string(100000, 'c'));
}
