#include "ZandleCore/Store/ItemNameCache.h"

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/NameOrder.h"

#include <algorithm>
#include <cstring>

namespace zandle {
namespace {

bool unchanged(const ItemNameCache::Entry& entry, const BookmarkResolver::Batch& batch) {
    if (batch.passesAutomountPoint(entry.path)) return false;  // resolution decides, without mounting
    const auto now = batch.stampOf(entry.path);
    return now && *now == entry.stamp;
}

}  // namespace

void ItemNameCache::startPass(std::size_t items) {
    if (entries_.size() > maxEntries) entries_.clear();
    // The first pass over a big fence fills the table without growing it step by step.
    if (entries_.empty()) entries_.reserve(std::min(maxEntries, items));
}

std::size_t ItemNameCache::IdHash::operator()(const Uuid& id) const noexcept {
    // Ids are random: any 64 of their bits spread well; the multiply mixes in the rest.
    std::uint64_t low = 0, high = 0;
    std::memcpy(&low, id.bytes().data(), 8);
    std::memcpy(&high, id.bytes().data() + 8, 8);
    return static_cast<std::size_t>((low ^ (high * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull >> 7);
}

const ItemNameCache::Entry* ItemNameCache::lookup(const FenceItem& item,
                                                  const BookmarkResolver::Batch& batch) {
    const auto it = entries_.find(item.id);
    if (it != entries_.end() && it->second.bookmark == item.bookmark && unchanged(it->second, batch))
        return &it->second;
    std::optional<BookmarkResolver::FileStamp> stamp;
    auto path = batch.resolvePath(item.bookmark, &stamp);
    if (path && !stamp) stamp = batch.stampOf(*path);
    if (!path || !stamp) {
        if (it != entries_.end()) entries_.erase(it);
        return nullptr;
    }
    // Made in place: one look-up of the table per item.
    Entry& entry = it != entries_.end() ? it->second : entries_.try_emplace(item.id).first->second;
    entry.stamp = *stamp;
    entry.path = std::move(*path);
    BookmarkResolver::displayNameOfResolved(entry.path, &entry.stamp, name_);
    entry.standardKey = NameOrder::standardSortKey(name_);
    entry.extensionKey.reset();
    entry.bookmark = item.bookmark;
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
