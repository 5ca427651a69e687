/*
 * Tests moving an item from one fence to another through the store that StoreHarness builds. Each
 * test starts with fence A holding report.pdf in its storage folder. It then calls transferItem
 * and lets the queued work finish with waitFor, drain or ioQueue().waitUntilIdle(). Finally it
 * checks the item lists, the resolved paths and the files on disk. The cases cover a plain move, a
 * move into a portal's folder, an item that stays where it is, refused transfers, and a target
 * removed after the file moved but before the store finished.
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

// Two collection fences, A holding report.pdf in its storage folder.
class FenceStoreTransferTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so h must stay above a and b, whose
    // initializers call it.
    StoreHarness h;
    Fence a = h.addCollection("A");
    Fence b = h.addCollection("B");
    FenceItem item;

    void SetUp() override {
        writeText(h.desktop / "report.pdf", "R");
        // The assertion below expects the file in A's storage folder rather than on the Desktop,
        // and every test starts from that state.
        h.store->addItemsBlocking({h.desktop / "report.pdf"}, a.id, true);
        ASSERT_EQ(h.items(a.id).size(), 1u);
        item = h.items(a.id).front();
        // A failed ASSERT in SetUp skips the test body, so no test runs against a half-built
        // fixture.
        ASSERT_EQ(h.store->resolvedURL(item), storage(a) / "report.pdf");
    }
    fs::path storage(const Fence& f) const { return h.store->itemsDirectory(f.id); }
    std::vector<fs::path> resolvedPaths(const Fence& f) const {
        std::vector<fs::path> paths;
        // An item that does not resolve shows as "?" instead of being dropped, so the vector keeps
        // one entry per item and a lost item makes the comparison fail.
        for (const auto& i : h.items(f.id)) paths.push_back(h.store->resolvedURL(i).value_or(fs::path("?")));
        return paths;
    }
    // A portal fence on a fresh folder, listed.
    Fence addPortal(const fs::path& folder) {
        fs::create_directories(folder);
        Fence portal = h.addCollection("P");
        h.store->makePortalBlocking(portal.id, folder);
        return portal;
    }
    std::vector<std::string> portalNames(const Fence& portal) const {
        std::vector<std::string> names;
        // A portal with no listing yet gives an empty list instead of failing, so waitFor can keep
        // polling until the listing appears.
        auto it = h.store->portalContents().find(portal.id);
        if (it != h.store->portalContents().end())
            for (const auto& i : it->second) names.push_back(i.fallbackName);
        return names;
    }
};

}  // namespace

TEST_F(FenceStoreTransferTest, ItemMovesWithItsFileIntoTheOtherFence) {
    h.store->transferItem(item.id, a.id, b.id);
    // The transfer finishes asynchronously, and both conditions are needed: B holding the item
    // alone could also mean a copy that left A untouched.
    ASSERT_TRUE(h.waitFor([&] { return h.items(b.id).size() == 1 && h.items(a.id).empty(); }));
    const FenceItem moved = h.items(b.id).front();
    EXPECT_TRUE(moved.managed);
    EXPECT_EQ(h.store->resolvedURL(moved), storage(b) / "report.pdf");
    EXPECT_EQ(readText(storage(b) / "report.pdf"), "R");
    EXPECT_FALSE(entryExists(storage(a) / "report.pdf"));
    EXPECT_FALSE(entryExists(h.desktop / "report.pdf"));  // not sent back to the Desktop on the way
}

TEST_F(FenceStoreTransferTest, ItemMovesIntoAPortalsFolder) {
    const Fence portal = addPortal(h.root / "Portal");
    h.store->transferItem(item.id, a.id, portal.id);
    // The portal lists the moved file by name, which only shows once its folder has been reread.
    ASSERT_TRUE(h.waitFor([&] { return portalNames(portal) == std::vector<std::string>{"report.pdf"}; }));
    EXPECT_EQ(readText(h.root / "Portal" / "report.pdf"), "R");
    // A is emptied separately from the portal listing, so it gets its own wait.
    EXPECT_TRUE(h.waitFor([&] { return h.items(a.id).empty(); }));
}

TEST_F(FenceStoreTransferTest, AFileThatStaysInPlaceIsReferredToByTheTarget) {
    writeText(h.root / "Downloads" / "Tool.app" / "Contents", "x");
    h.store->addItemsBlocking({h.root / "Downloads" / "Tool.app"}, a.id, true);
    // back() is the item just added, after report.pdf from SetUp.
    const FenceItem tool = h.items(a.id).back();
    h.store->transferItem(tool.id, a.id, b.id);
    // A keeping one item means report.pdf stayed and only Tool.app left.
    ASSERT_TRUE(h.waitFor([&] { return h.items(b.id).size() == 1 && h.items(a.id).size() == 1; }));
    EXPECT_FALSE(h.items(b.id).front().managed);
    // The item in B still resolves to the Downloads path, so nothing was moved on disk.
    EXPECT_EQ(resolvedPaths(b), std::vector<fs::path>{h.root / "Downloads" / "Tool.app"});
}

// Transfers that cannot happen leave both fences and the file exactly as they were.
TEST_F(FenceStoreTransferTest, TransfersThatCannotHappenChangeNothing) {
    const Fence portal = addPortal(h.root / "Portal");
    writeText(h.root / "Portal" / "p.txt", "p");
    h.store->refreshPortalBlocking(portal.id);
    const Uuid portalItem = h.store->portalContents().at(portal.id).front().id;
    // The fence is built but never added to the store, so its id is unknown there.
    const Fence gone = collectionFence("never added");
    const fs::path pathOf = storage(a) / "report.pdf";

    struct Case {
        const char* name;
        std::function<void()> setUp;
        Uuid itemID, from, to;
    };
    const std::vector<Case> cases = {
        {"same fence", [] {}, item.id, a.id, a.id},
        {"unknown item", [] {}, Uuid::random(), a.id, b.id},
        {"unknown source fence", [] {}, item.id, gone.id, b.id},
        {"unknown target fence", [] {}, item.id, a.id, gone.id},
        {"item of a portal", [] {}, portalItem, portal.id, b.id},
        {"file cannot be found", [&] { fs::rename(pathOf, h.root / "elsewhere.pdf"); }, item.id, a.id, b.id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case renames the file away; this puts it back so each case starts from SetUp's
        // state whatever order the cases run in.
        if (!entryExists(pathOf)) fs::rename(h.root / "elsewhere.pdf", pathOf);
        c.setUp();
        h.store->transferItem(c.itemID, c.from, c.to);
        // drain lets any work the call queued run before the checks, so a refused transfer is told
        // apart from a slow one.
        h.drain();
        EXPECT_EQ(h.items(a.id).size(), 1u);
        EXPECT_TRUE(h.items(b.id).empty());
        EXPECT_TRUE(entryExists(h.root / "Portal" / "p.txt"));
        EXPECT_FALSE(entryExists(storage(b) / "report.pdf"));
    }
}

TEST_F(FenceStoreTransferTest, RefusedMoveIntoTheTargetKeepsTheItemInItsFence) {
    // The target's storage folder cannot be made: a plain file stands where it belongs.
    fs::remove_all(storage(b));
    // A file with the folder's name makes creating B's storage folder fail.
    writeText(storage(b), "not a folder");
    h.store->transferItem(item.id, a.id, b.id);
    h.drain();
    EXPECT_TRUE(h.items(b.id).empty());
    ASSERT_EQ(h.items(a.id).size(), 1u);
    // The same id shows the original item was kept, not replaced by a new one.
    EXPECT_EQ(h.items(a.id).front().id, item.id);
    EXPECT_EQ(readText(storage(a) / "report.pdf"), "R");
}

TEST_F(FenceStoreTransferTest, RefusedMoveIntoAPortalKeepsTheItemInItsFence) {
    // A folder item cannot move into a folder inside itself.
    fs::create_directories(h.desktop / "Box" / "Inner");
    h.store->addItemsBlocking({h.desktop / "Box"}, a.id, true);
    const FenceItem box = h.items(a.id).back();
    // The portal's folder lies inside Box, so moving Box there would place a folder inside itself.
    const Fence portal = addPortal(storage(a) / "Box" / "Inner");
    h.store->transferItem(box.id, a.id, portal.id);
    h.drain();
    // Two items: report.pdf from SetUp and Box.
    EXPECT_EQ(h.items(a.id).size(), 2u);
    EXPECT_EQ(h.store->resolvedURL(h.items(a.id).back()), storage(a) / "Box");
    EXPECT_TRUE(fs::is_directory(storage(a) / "Box" / "Inner"));
}

TEST_F(FenceStoreTransferTest, TargetRemovedWhileTheFileMovedGivesTheFileBack) {
    h.store->transferItem(item.id, a.id, b.id);
    // Only the file operation has finished; the item is not yet recorded in B, and that gap is
    // what this test exercises.
    h.store->ioQueue().waitUntilIdle();  // the file is in B's storage folder now
    ASSERT_TRUE(entryExists(storage(b) / "report.pdf"));
    // Removing B while keeping its files is expected to hand the file back to A's storage folder
    // rather than leave it in B's.
    h.store->removeFenceKeepingFiles(b.id);
    h.drain();
    ASSERT_EQ(h.items(a.id).size(), 1u);
    EXPECT_EQ(resolvedPaths(a), std::vector<fs::path>{storage(a) / "report.pdf"});
    EXPECT_EQ(readText(storage(a) / "report.pdf"), "R");
    EXPECT_FALSE(entryExists(storage(b) / "report.pdf"));
}

TEST_F(FenceStoreTransferTest, TargetPortalRemovedWhileTheFileMovedGivesTheFileBack) {
    const Fence portal = addPortal(h.root / "Portal");
    h.store->transferItem(item.id, a.id, portal.id);
    h.store->ioQueue().waitUntilIdle();
    ASSERT_TRUE(entryExists(h.root / "Portal" / "report.pdf"));
    h.store->removeFence(portal.id);
    h.drain();
    EXPECT_EQ(resolvedPaths(a), std::vector<fs::path>{storage(a) / "report.pdf"});
    EXPECT_FALSE(entryExists(h.root / "Portal" / "report.pdf"));
}

TEST_F(FenceStoreTransferTest, FileReturnedUnderAnotherNameIsStillReferredTo) {
    h.store->transferItem(item.id, a.id, b.id);
    h.store->ioQueue().waitUntilIdle();
    // The new file takes report.pdf, so the returned file has to take another name.
    writeText(storage(a) / "report.pdf", "newcomer");  // its old name is taken meanwhile
    h.store->removeFenceKeepingFiles(b.id);
    h.drain();
    EXPECT_EQ(readText(storage(a) / "report 2.pdf"), "R");
    const auto paths = resolvedPaths(a);
    // Contains is used because A's list may also hold an entry for the newcomer.
    EXPECT_THAT(paths, ::testing::Contains(storage(a) / "report 2.pdf"));
}

// Compared with removeFenceKeepingFiles above, removeFence sends the file to the Desktop instead
// of back to A.
TEST_F(FenceStoreTransferTest, TargetDeletedWithItsFilesLeavesTheFileOnTheDesktop) {
    h.store->transferItem(item.id, a.id, b.id);
    h.store->ioQueue().waitUntilIdle();
    h.store->removeFence(b.id);  // a deleted fence gives its files back to the Desktop
    h.drain();
    EXPECT_EQ(readText(h.desktop / "report.pdf"), "R");
    EXPECT_FALSE(entryExists(storage(a) / "report 2.pdf"));
}
