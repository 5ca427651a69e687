#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZandleCore/Files/FileIdentity.h"
#include "ZandleCore/Model/FenceItem.h"
#include "ZandleCore/Model/FenceSortOrder.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {
struct ObjectStat;
namespace BookmarkResolver {
class FolderBookmarker;
}  // namespace BookmarkResolver

// One listing of a folder's visible entries (names not beginning with ".") as unmanaged fence
// items in the file manager's order, with the order of every fence sort order worked out at the
// same time, so that whoever shows a big folder never sorts it on the main thread. Made off the
// main thread; immutable once made.
//
// A listing made from the previous listing of the same folder keeps an entry's item id while its
// name is the same, and reuses the previous item whole (bookmark, name, date, sort keys) when the
// entry's inode and modification time are unchanged too: only new or changed entries are
// bookmarked.
class FolderListing {
public:
    static std::shared_ptr<const FolderListing> make(const Path& folder,
                                                     const FolderListing* previous = nullptr);
    // The previous listing with just the entries called `names` looked at again (added, removed or
    // replaced as the folder holds them now), without reading the rest of the folder: what a few
    // changes cost in a big folder. `previous` itself when none of them changed; nothing when it
    // cannot stand for the folder any more (unreadable, or another folder is at its path now).
    static std::shared_ptr<const FolderListing> update(std::shared_ptr<const FolderListing> previous,
                                                       const std::vector<std::string>& names);

    // How `before`'s list in `sortOrder` becomes `after`'s: rows to remove from before's list
    // (last first), then rows of after's list to insert (first first); every other entry keeps
    // its place relative to the others. Nothing unless `after` was made by update() of `before`.
    struct RowChanges {
        std::vector<std::size_t> removed;
        std::vector<std::size_t> inserted;
    };
    static std::optional<RowChanges> changesBetween(const FolderListing& before, const FolderListing& after,
                                                    FenceSortOrder sortOrder);

    // Only the folder's items, as fresh unmanaged items in the listing's own order, without the
    // other orders or what a later listing would reuse. Empty when the folder cannot be read.
    static std::vector<FenceItem> listItems(const Path& folder);

    const Path& folder() const { return folder_; }
    // Whether update() made this listing from `other`.
    bool isUpdateOf(const FolderListing& other) const { return base_ == &other; }
    // False when the folder could not be read (its items are then empty).
    bool readable() const { return readable_; }
    const std::vector<FenceItem>& items() const { return items_; }
    // Indexes into items() in `sortOrder`; manual is the listing's own order.
    const std::vector<std::uint32_t>& order(FenceSortOrder sortOrder) const;
    std::vector<FenceItem> sorted(FenceSortOrder sortOrder) const;

    // Process-wide counts, for tests and benchmarks: listings made, updates of a few entries,
    // and bookmarks they made.
    static std::uint64_t madeCount();
    static std::uint64_t updateCount();
    static std::uint64_t bookmarkCount();

private:
    struct SortKeys {
        std::string fileKey;  // the file name's standard sort key (the listing's own order)
        std::string nameKey;  // the display name's (sorting by name); empty when it is the file name
        std::string kindKey;  // the extension's plain collation key (sorting by kind)
    };
    struct Entry {
        std::string name;
        std::uint64_t inode = 0;
        std::int64_t mtimeNs = 0;
        std::shared_ptr<const SortKeys> keys;  // shared with the listings that reuse the entry
    };

    FolderListing() = default;
    // A new entry and its item for `name` (as `stat` found it), keeping the id and date of `before`; false
    // when no bookmark can be made.
    bool makeEntry(std::string name, const ObjectStat& stat, const FenceItem* before, Date now,
                   const BookmarkResolver::FolderBookmarker& bookmarker,
                   std::unordered_map<std::string, std::string>& kindKeys, Entry& entry,
                   FenceItem& item) const;
    void sortEntries();
    void indexNames();

    Path folder_;
    bool readable_ = false;
    FileIdentity folderIdentity_;
    std::vector<FenceItem> items_;
    std::vector<Entry> entries_;                                       // parallel to items_
    std::unordered_map<std::string_view, std::uint32_t> indexByName_;  // views of entries_' names
    std::vector<std::uint32_t> listingOrder_, byName_, byKind_, byDateAdded_;
    // Set by update(): the listing it started from (compared, never followed) and the names whose
    // entries differ from it.
    const FolderListing* base_ = nullptr;
    std::vector<std::string> changedNames_;
};

}  // namespace zandle
