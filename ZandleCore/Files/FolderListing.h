#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZandleCore/Model/FenceItem.h"
#include "ZandleCore/Model/FenceSortOrder.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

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
    static std::shared_ptr<const FolderListing> make(const Url& folder,
                                                     const FolderListing* previous = nullptr);

    // Only the folder's items, as fresh unmanaged items in the listing's own order, without the
    // other orders or what a later listing would reuse. Empty when the folder cannot be read.
    static std::vector<FenceItem> listItems(const Url& folder);

    const Url& folder() const { return folder_; }
    // False when the folder could not be read (its items are then empty).
    bool readable() const { return readable_; }
    const std::vector<FenceItem>& items() const { return items_; }
    // Indexes into items() in `sortOrder`; manual is the listing's own order.
    const std::vector<std::uint32_t>& order(FenceSortOrder sortOrder) const;
    std::vector<FenceItem> sorted(FenceSortOrder sortOrder) const;

    // Process-wide counts, for tests and benchmarks: listings made, and bookmarks they made.
    static std::uint64_t madeCount();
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
    void sortEntries();

    Url folder_;
    bool readable_ = false;
    std::uint64_t folderDevice_ = 0;
    std::uint64_t folderInode_ = 0;
    std::vector<FenceItem> items_;
    std::vector<Entry> entries_;                                       // parallel to items_
    std::unordered_map<std::string_view, std::uint32_t> indexByName_;  // views of entries_' names
    std::vector<std::uint32_t> listingOrder_, byName_, byKind_, byDateAdded_;
};

}  // namespace zandle
