#include "ZandleCore/Store/ItemNameCache.h"

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/NameOrder.h"

namespace zandle {
namespace {

bool unchanged(const ItemNameCache::Entry& entry, const BookmarkResolver::Batch& batch) {
    if (batch.passesAutomountPoint(entry.path)) return false;  // resolution decides, without mounting
    const auto now = BookmarkResolver::fileStamp(entry.path.c_str());
    return now && *now == entry.stamp;
}

}  // namespace

void ItemNameCache::startPass() {
    if (entries_.size() > maxEntries) entries_.clear();
}

const ItemNameCache::Entry* ItemNameCache::lookup(const FenceItem& item,
                                                  const BookmarkResolver::Batch& batch) {
    const auto it = entries_.find(item.id);
    if (it != entries_.end() && it->second.bookmark == item.bookmark && unchanged(it->second, batch))
        return &it->second;
    std::optional<BookmarkResolver::FileStamp> stamp;
    auto path = batch.resolvePath(item.bookmark, &stamp);
    if (path && !stamp) stamp = BookmarkResolver::fileStamp(path->c_str());
    if (!path || !stamp) {
        if (it != entries_.end()) entries_.erase(it);
        return nullptr;
    }
    Entry fresh;
    fresh.stamp = *stamp;
    fresh.path = std::move(*path);
    fresh.displayName = BookmarkResolver::displayNameOfResolved(fresh.path);
    fresh.standardKey = NameOrder::standardSortKey(fresh.displayName);
    fresh.bookmark = item.bookmark;
    Entry& entry = entries_[item.id];
    entry = std::move(fresh);
    return &entry;
}

const std::string& ItemNameCache::extensionKey(const Entry& entry) {
    if (!entry.extensionKey) {
        const auto slash = entry.path.rfind('/');
        entry.extensionKey = NameOrder::localizedSortKey(BookmarkResolver::pathExtension(
            slash == std::string::npos ? entry.path : entry.path.substr(slash + 1)));
    }
    return *entry.extensionKey;
}

}  // namespace zandle
