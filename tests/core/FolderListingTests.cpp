/*
 * Tests FolderListing, which lists a folder's entries as unmanaged fence items that carry
 * bookmarks, and gives them sorted in each FenceSortOrder. A listing can be made afresh or lent an
 * earlier listing of the same folder, in which case it reuses the items of unchanged entries and
 * keeps the ids and added dates of changed ones. update rebuilds a listing from the names of
 * entries said to have changed. changesBetween gives the rows that turn a listing's sorted list
 * into its update's. bookmarkCount is read before and after a call to count how many bookmarks
 * that call made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderListing.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

// Uses fallbackName, the shown name, so a launcher appears under its Name= value.
std::vector<std::string> names(const std::vector<FenceItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.fallbackName);
    return result;
}

// A repeated shown name keeps only the last item, so tests that list two launchers of one name do
// not use this helper.
std::map<std::string, FenceItem> byName(const FolderListing& listing) {
    std::map<std::string, FenceItem> result;
    for (const auto& item : listing.items()) result[item.fallbackName] = item;
    return result;
}

class FolderListingTest : public ::testing::Test {
protected:
    // The file names test ordering: A.txt against b.txt for case, and file9 against file10 for
    // numbers. None of the expected lists include .hidden.
    TempFolder folder;
    FolderListingTest() {
        for (const char* name : {"b.txt", "A.txt", "file10", "file9", "z.pdf", ".hidden"})
            writeText(folder / name, "x");
        fs::create_directories(folder / "Sub");
        writeText(folder / "Sub" / "inner.txt", "i");
        // A launcher is shown, and sorted by name, under its own name.
        writeText(folder / "tool.desktop", "[Desktop Entry]\nType=Application\nName=Alpha Tool\n");
    }
};

}  // namespace

TEST_F(FolderListingTest, EverySortOrderComesReady) {
    const auto listing = FolderListing::make(folder.path());
    ASSERT_TRUE(listing->readable());
    // In manual order, Alpha Tool sits where tool.desktop falls by file name, between Sub and
    // z.pdf. In name order it moves up beside A.txt. The kind order ends with the two txt files.
    // dateAdded matches manual because every item was added at once.
    const std::vector<std::pair<FenceSortOrder, std::vector<std::string>>> cases = {
        // The listing's own order: file names in the file manager's order.
        {FenceSortOrder::manual, {"A.txt", "b.txt", "file9", "file10", "Sub", "Alpha Tool", "z.pdf"}},
        // Shown names.
        {FenceSortOrder::name, {"A.txt", "Alpha Tool", "b.txt", "file9", "file10", "Sub", "z.pdf"}},
        // Extensions, ties in the listing's order.
        {FenceSortOrder::kind, {"file9", "file10", "Sub", "Alpha Tool", "z.pdf", "A.txt", "b.txt"}},
        // Listed at once: the listing's order.
        {FenceSortOrder::dateAdded, {"A.txt", "b.txt", "file9", "file10", "Sub", "Alpha Tool", "z.pdf"}},
    };
    for (const auto& [order, expected] : cases)
        EXPECT_EQ(names(listing->sorted(order)), expected) << rawValue(order);
    for (const auto& item : listing->items()) {
        EXPECT_FALSE(item.managed);
        // Every listed item, launchers included, must carry a bookmark that resolves.
        ASSERT_TRUE(BookmarkResolver::resolve(item.bookmark).has_value()) << item.fallbackName;
    }
}

// One look per entry: the bookmarks are what making each one on its own gives, for files,
// folders, links (as themselves) and launchers alike, and listItems gives the listing's items.
TEST_F(FolderListingTest, EntriesAreBookmarkedAsOneByOneAndListItemsMatchesTheListing) {
    // A link is listed under its own name, link.pdf, and is not followed to z.pdf.
    fs::create_symlink(folder / "z.pdf", folder / "link.pdf");
    fs::create_symlink(folder / "tool.desktop", folder / "linked.desktop");  // named by its target
    // An empty launcher has no Name=, so it is listed under its file name.
    writeText(folder / "empty.desktop", "");
    const auto listing = FolderListing::make(folder.path());
    const auto listed = FolderListing::listItems(folder.path());
    // Alpha Tool appears twice, at linked.desktop's and tool.desktop's places in file-name order,
    // with Sub between them.
    EXPECT_THAT(names(listed),
                ::testing::ElementsAre("A.txt", "b.txt", "empty.desktop", "file9", "file10", "link.pdf",
                                       "Alpha Tool", "Sub", "Alpha Tool", "z.pdf"));
    EXPECT_EQ(names(listed), names(listing->items()));
    ASSERT_EQ(listed.size(), listing->items().size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto resolved = BookmarkResolver::resolve(listed[i].bookmark);
        ASSERT_TRUE(resolved) << listed[i].fallbackName;
        // Remaking a bookmark from the resolved path must give the same bytes, which shows the
        // listing's bookmarks equal ones made entry by entry.
        EXPECT_EQ(listed[i].bookmark, BookmarkResolver::makeBookmark(*resolved)) << *resolved;
        EXPECT_EQ(listing->items()[i].bookmark, listed[i].bookmark) << *resolved;
        EXPECT_FALSE(listed[i].managed);
        // Each of the two listings makes its own items, so ids never match even when bookmarks do.
        EXPECT_NE(listed[i].id, listing->items()[i].id);  // fresh ids
    }
}

TEST_F(FolderListingTest, UnchangedEntriesLendTheirItemsAndChangedOnesKeepTheirIds) {
    const auto first = FolderListing::make(folder.path());
    const auto before = byName(*first);

    // b.txt written to, file9 replaced by another file (new inode), A.txt gone, c.txt new.
    writeText(folder / "b.txt", "longer now");
    // Pushing the time 10 seconds forward makes sure it differs from the first listing's, even
    // where timestamps are coarse.
    fs::last_write_time(folder / "b.txt", fs::last_write_time(folder / "b.txt") + std::chrono::seconds(10));
    writeText(folder / "replacement", "r");
    // Renaming over file9 keeps the name but puts another file, with its own inode, at that path.
    fs::rename(folder / "replacement", folder / "file9");
    fs::remove(folder / "A.txt");
    writeText(folder / "c.txt", "c");

    const auto bookmarksBefore = FolderListing::bookmarkCount();
    const auto second = FolderListing::make(folder.path(), first.get());
    // A.txt is only dropped, and the four unchanged entries are lent from the first listing, so
    // only three bookmarks are made.
    EXPECT_EQ(FolderListing::bookmarkCount() - bookmarksBefore, 3u);  // b.txt, file9 and c.txt only
    const auto after = byName(*second);
    EXPECT_THAT(names(second->items()),
                ::testing::ElementsAre("b.txt", "c.txt", "file9", "file10", "Sub", "Alpha Tool", "z.pdf"));

    // Lent items compare equal as a whole, bookmark and id included.
    for (const char* unchanged : {"file10", "Sub", "Alpha Tool", "z.pdf"})
        EXPECT_EQ(after.at(unchanged), before.at(unchanged)) << unchanged;
    for (const char* changed : {"b.txt", "file9"}) {
        EXPECT_EQ(after.at(changed).id, before.at(changed).id) << changed;
        // A changed entry keeps its id and added date even though it gets a new bookmark.
        EXPECT_EQ(after.at(changed).addedAt, before.at(changed).addedAt) << changed;
    }
    // The replaced file is followed by its new bookmark, not by the old one.
    EXPECT_NE(after.at("file9").bookmark, before.at("file9").bookmark);
    EXPECT_EQ(BookmarkResolver::resolve(after.at("file9").bookmark), folder / "file9");
    // The newcomer's id must match none of the earlier items'.
    for (const auto& [name, item] : before) EXPECT_NE(after.at("c.txt").id, item.id);
    // The newcomer sorts last by date added.
    EXPECT_EQ(names(second->sorted(FenceSortOrder::dateAdded)).back(), "c.txt");
}

TEST_F(FolderListingTest, AnotherFolderLendsNothing) {
    const auto first = FolderListing::make(folder.path());
    TempFolder other;
    for (const char* name : {"b.txt", "file10"}) writeText(other / name, "x");
    const auto second = FolderListing::make(other.path(), first.get());
    const auto before = byName(*first);
    for (const auto& item : second->items()) {
        // Both names also exist in the first folder, yet nothing is lent across folders.
        EXPECT_NE(item.id, before.at(item.fallbackName).id);
        EXPECT_EQ(BookmarkResolver::resolve(item.bookmark), other / item.fallbackName);
    }

    // The same path, now another folder: its entries are bookmarked afresh.
    fs::rename(folder.path(), other / "old");
    fs::create_directories(folder.path());
    writeText(folder / "b.txt", "new");
    const auto third = FolderListing::make(folder.path(), first.get());
    ASSERT_EQ(third->items().size(), 1u);
    EXPECT_EQ(BookmarkResolver::resolve(third->items()[0].bookmark), folder / "b.txt");
}

TEST_F(FolderListingTest, AFolderThatCannotBeReadIsEmptyAndUnreadable) {
    // Both a missing path and a plain file are treated as unreadable folders.
    for (const auto& path : {folder / "missing", folder / "b.txt"}) {
        const auto listing = FolderListing::make(path);
        EXPECT_FALSE(listing->readable());
        EXPECT_TRUE(listing->items().empty());
        EXPECT_TRUE(listing->sorted(FenceSortOrder::name).empty());
    }
}

namespace {

std::vector<Uuid> ids(const std::vector<FenceItem>& items) {
    std::vector<Uuid> result;
    for (const auto& item : items) result.push_back(item.id);
    return result;
}

}  // namespace

// The changed names mix real edits, deletions and newcomers with an unchanged file (z.pdf), a name
// that never existed (ghost) and one renamed away (replacement).
TEST_F(FolderListingTest, AnUpdateOfAFewNamesEqualsAFreshListingInEveryOrder) {
    const auto first = FolderListing::make(folder.path());
    const auto before = byName(*first);

    writeText(folder / "b.txt", "longer now");
    fs::last_write_time(folder / "b.txt", fs::last_write_time(folder / "b.txt") + std::chrono::seconds(10));
    writeText(folder / "replacement", "r");
    fs::rename(folder / "replacement", folder / "file9");
    fs::remove(folder / "A.txt");
    // .later is hidden, so it is not counted among the newcomers.
    for (const char* name : {"c.txt", "file11", "a0.pdf", ".later"}) writeText(folder / name, "n");
    writeText(folder / "more.desktop", "[Desktop Entry]\nType=Application\nName=Beta Tool\n");
    const std::vector<std::string> changed = {"b.txt",  "file9",  "A.txt",      "c.txt",
                                              "file11", "a0.pdf", ".later",     "more.desktop",
                                              "z.pdf",  "ghost",  "replacement"};

    const auto bookmarksBefore = FolderListing::bookmarkCount();
    const auto updated = FolderListing::update(first, changed);
    ASSERT_TRUE(updated);
    // Only what changed is bookmarked: b.txt, file9 and the four newcomers.
    EXPECT_EQ(FolderListing::bookmarkCount() - bookmarksBefore, 6u);
    // What a listing of the whole folder gives, lent the same earlier listing (so dates agree).
    const auto fresh = FolderListing::make(folder.path(), first.get());
    for (const FenceSortOrder order : allCases<FenceSortOrder>())
        EXPECT_EQ(names(updated->sorted(order)), names(fresh->sorted(order))) << rawValue(order);

    const auto after = byName(*updated);
    for (const char* unchanged : {"file10", "Sub", "Alpha Tool", "z.pdf"})
        EXPECT_EQ(after.at(unchanged), before.at(unchanged)) << unchanged;
    for (const char* kept : {"b.txt", "file9"}) EXPECT_EQ(after.at(kept).id, before.at(kept).id) << kept;
    EXPECT_EQ(BookmarkResolver::resolve(after.at("file9").bookmark), folder / "file9");
    EXPECT_NE(after.at("file9").bookmark, before.at("file9").bookmark);

    // The rows it reports take the list before to the list after, in every order.
    for (const FenceSortOrder order : allCases<FenceSortOrder>()) {
        // Removed rows are erased in the order given from the old list, then inserted rows are
        // placed at their target indices; this replay must rebuild the target exactly.
        const auto rows = FolderListing::changesBetween(*first, *updated, order);
        ASSERT_TRUE(rows) << rawValue(order);
        std::vector<FenceItem> list = first->sorted(order);
        for (const std::size_t row : rows->removed) list.erase(list.begin() + std::ptrdiff_t(row));
        const auto target = updated->sorted(order);
        for (const std::size_t row : rows->inserted)
            list.insert(list.begin() + std::ptrdiff_t(row), target[row]);
        EXPECT_EQ(ids(list), ids(target)) << rawValue(order);
        // Changed entries count as removed and reinserted, so b.txt and file9 appear in both
        // counts.
        EXPECT_EQ(rows->removed.size(), 3u) << rawValue(order);   // A.txt, b.txt, file9
        EXPECT_EQ(rows->inserted.size(), 6u) << rawValue(order);  // b.txt, file9 and four newcomers
    }
    // Rows are told only between a listing and its own update.
    EXPECT_FALSE(FolderListing::changesBetween(*fresh, *updated, FenceSortOrder::name));
    EXPECT_FALSE(FolderListing::changesBetween(*first, *fresh, FenceSortOrder::name));
}

TEST_F(FolderListingTest, AnUpdateThatFindsNothingNewIsThePreviousListing) {
    const auto first = FolderListing::make(folder.path());
    writeText(folder / ".hidden2", "h");
    // Every name here is unchanged, hidden, missing or empty, so update returns the same shared
    // pointer instead of a new listing.
    EXPECT_EQ(FolderListing::update(first, {"z.pdf", "ghost", ".hidden2", ""}), first);
}

TEST_F(FolderListingTest, AnUpdateOfAnotherFolderAtThePathIsRefused) {
    const auto first = FolderListing::make(folder.path());
    TempFolder elsewhere;
    fs::rename(folder.path(), elsewhere / "old");
    fs::create_directories(folder.path());
    writeText(folder / "b.txt", "new");
    // A folder replaced at the same path is refused, and so is an update of an unreadable listing;
    // both give nullptr.
    EXPECT_EQ(FolderListing::update(first, {"b.txt"}), nullptr);
    EXPECT_EQ(FolderListing::update(FolderListing::make(folder / "missing"), {"b.txt"}), nullptr);
}
