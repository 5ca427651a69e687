#include "ZandleCore/Files/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/NameOrder.h"

namespace zandle {
namespace {

std::atomic<std::uint64_t> listingsMade{0};
std::atomic<std::uint64_t> bookmarksMade{0};

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::int64_t mtimeNanoseconds(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::uint64_t FolderListing::madeCount() {
    return listingsMade.load();
}

std::uint64_t FolderListing::bookmarkCount() {
    return bookmarksMade.load();
}

std::shared_ptr<const FolderListing> FolderListing::make(const Url& folder, const FolderListing* previous) {
    ++listingsMade;
    std::shared_ptr<FolderListing> listing(new FolderListing());
    listing->folder_ = folder;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return listing;
    struct stat folderStat {};
    DIR* dir = ::fstat(folderFd, &folderStat) == 0 ? ::fdopendir(folderFd) : nullptr;
    if (!dir) {
        ::close(folderFd);
        return listing;
    }
    listing->folderDevice_ = folderStat.st_dev;
    listing->folderInode_ = folderStat.st_ino;
    // Bookmarks record the folder's path and identity: only a listing of the same folder at the
    // same place may lend its items.
    if (previous && (!previous->readable_ || previous->folder_ != folder ||
                     previous->folderDevice_ != listing->folderDevice_ ||
                     previous->folderInode_ != listing->folderInode_))
        previous = nullptr;

    const BookmarkResolver::FolderBookmarker bookmarker(folder);
    if (!bookmarker.valid()) {
        ::closedir(dir);
        return listing;
    }
    if (previous) {
        listing->items_.reserve(previous->items_.size() + 16);
        listing->entries_.reserve(previous->entries_.size() + 16);
    }
    const Date now = std::chrono::system_clock::now();
    // Extensions repeat: one collation key per extension and listing.
    std::unordered_map<std::string, std::string> kindKeys;
    while (dirent* found = ::readdir(dir)) {
        if (found->d_name[0] == '.') continue;  // hidden, and "." / ".."
        std::string name = found->d_name;
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        Entry entry{std::move(name), st.st_ino, mtimeNanoseconds(st), nullptr};

        const Entry* before = nullptr;
        const FenceItem* beforeItem = nullptr;
        if (previous) {
            if (auto it = previous->indexByName_.find(entry.name); it != previous->indexByName_.end()) {
                before = &previous->entries_[it->second];
                beforeItem = &previous->items_[it->second];
            }
        }
        if (before && before->inode == entry.inode && before->mtimeNs == entry.mtimeNs) {
            listing->items_.push_back(*beforeItem);
            listing->entries_.push_back(*before);
            continue;
        }
        auto bookmark = bookmarker.makeBookmark(entry.name);
        ++bookmarksMade;
        if (!bookmark) continue;
        FenceItem item;
        item.id = beforeItem ? beforeItem->id : Uuid::random();  // same location, same id
        item.bookmark = std::move(*bookmark);
        // The entry was just seen, so its display name is its file name unless it is a launcher.
        item.fallbackName = endsWith(entry.name, ".desktop")
                                ? BookmarkResolver::displayName(folder / entry.name)
                                : entry.name;
        item.addedAt = beforeItem ? beforeItem->addedAt : now;
        item.managed = false;
        auto keys = std::make_shared<SortKeys>();
        keys->fileKey = NameOrder::standardSortKey(entry.name);
        if (item.fallbackName != entry.name) keys->nameKey = NameOrder::standardSortKey(item.fallbackName);
        std::string extension = BookmarkResolver::pathExtension(entry.name);
        auto kind = kindKeys.find(extension);
        if (kind == kindKeys.end())
            kind = kindKeys.emplace(extension, NameOrder::localizedSortKey(extension)).first;
        keys->kindKey = kind->second;
        entry.keys = std::move(keys);
        listing->items_.push_back(std::move(item));
        listing->entries_.push_back(std::move(entry));
    }
    ::closedir(dir);
    listing->readable_ = true;
    listing->sortEntries();
    return listing;
}

// Puts items and entries in the file manager's order of file names, then works out the other
// orders over that one, each stable like the sorts they stand in for.
void FolderListing::sortEntries() {
    const auto count = static_cast<std::uint32_t>(items_.size());
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries_[a].keys->fileKey < entries_[b].keys->fileKey;
    });
    std::vector<FenceItem> items;
    std::vector<Entry> entries;
    items.reserve(count);
    entries.reserve(count);
    for (const std::uint32_t i : order) {
        items.push_back(std::move(items_[i]));
        entries.push_back(std::move(entries_[i]));
    }
    items_ = std::move(items);
    entries_ = std::move(entries);

    indexByName_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) indexByName_.emplace(std::string_view(entries_[i].name), i);
    listingOrder_.resize(count);
    std::iota(listingOrder_.begin(), listingOrder_.end(), 0u);
    byName_ = byKind_ = byDateAdded_ = listingOrder_;
    // Most entries are shown under their file name: the name order is then the listing's own.
    const auto nameKey = [&](std::uint32_t i) -> const std::string& {
        const SortKeys& keys = *entries_[i].keys;
        return keys.nameKey.empty() ? keys.fileKey : keys.nameKey;
    };
    if (std::any_of(entries_.begin(), entries_.end(),
                    [](const Entry& e) { return !e.keys->nameKey.empty(); }))
        std::stable_sort(byName_.begin(), byName_.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return nameKey(a) < nameKey(b); });
    std::stable_sort(byKind_.begin(), byKind_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries_[a].keys->kindKey < entries_[b].keys->kindKey;
    });
    const auto earlier = [&](std::uint32_t a, std::uint32_t b) {
        return items_[a].addedAt < items_[b].addedAt;
    };
    if (!std::is_sorted(byDateAdded_.begin(), byDateAdded_.end(), earlier))
        std::stable_sort(byDateAdded_.begin(), byDateAdded_.end(), earlier);
}

const std::vector<std::uint32_t>& FolderListing::order(FenceSortOrder sortOrder) const {
    switch (sortOrder) {
        case FenceSortOrder::manual:
            return listingOrder_;
        case FenceSortOrder::name:
            return byName_;
        case FenceSortOrder::kind:
            return byKind_;
        case FenceSortOrder::dateAdded:
            return byDateAdded_;
    }
    return listingOrder_;
}

std::vector<FenceItem> FolderListing::sorted(FenceSortOrder sortOrder) const {
    if (sortOrder == FenceSortOrder::manual) return items_;
    std::vector<FenceItem> result;
    result.reserve(items_.size());
    for (const std::uint32_t i : order(sortOrder)) result.push_back(items_[i]);
    return result;
}

}  // namespace zandle
