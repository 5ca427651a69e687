#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Model/FenceItem.h"
#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

// Where each item's file was found, and the name and sort keys shown for it, kept while the file
// is unchanged: same device, inode, modification and status-change time at the same path (a
// rename, a new name inside a launcher or a replacing save changes one of them). Another look
// costs one statx instead of a resolution, a name lookup and an ICU sort key. One thread only
// (the store uses it on the main thread).
class ItemNameCache {
public:
    struct Entry {
        std::string path;                                 // where the item was found
        std::string standardKey;                          // of its display name, for the name order
        mutable std::optional<std::string> extensionKey;  // for the kind order, made when first asked for
        BookmarkResolver::FileStamp stamp;                // what shows the file unchanged
        Bytes bookmark;  // the entry belongs to the item only with this bookmark
    };

    // The item's entry, checked against its file, or made again; nothing when the item does not
    // resolve. Valid until the next call of startPass().
    const Entry* lookup(const FenceItem& item, const BookmarkResolver::Batch& batch);
    const std::string& extensionKey(const Entry& entry);
    // Called before each pass over a list of `items`: drops every entry once there are too many
    // (items of fences gone, listings gone by), so that the cache never grows without bound.
    void startPass(std::size_t items);
    std::size_t size() const { return entries_.size(); }

    static constexpr std::size_t maxEntries = 100'000;

private:
    struct IdHash {
        std::size_t operator()(const Uuid& id) const noexcept;
    };
    std::unordered_map<Uuid, Entry, IdHash> entries_;
    std::string name_;  // the display name being keyed, its storage reused
};

}  // namespace zandle
