#include "ZandleCore/Files/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <optional>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/NameOrder.h"
#include "ZandleCore/Files/OwnedFd.h"

namespace zandle {
namespace {

std::atomic<std::uint64_t> listingsMade{0};
std::atomic<std::uint64_t> updatesMade{0};
std::atomic<std::uint64_t> bookmarksMade{0};

std::int64_t mtimeNanoseconds(const BookmarkResolver::FileStamp& stamp) {
    return stamp.mtimeSec * 1'000'000'000 + stamp.mtimeNsec;
}

// The entry was just seen, so its display name is its file name unless it is a launcher.
std::string shownName(const BookmarkResolver::FolderBookmarker& bookmarker, std::string_view name,
                      const BookmarkResolver::FileStamp& stamp) {
    if (!name.ends_with(".desktop")) return std::string(name);
    std::string path = bookmarker.folderPath();
    if (!path.ends_with('/')) path.push_back('/');
    path.append(name);
    return BookmarkResolver::displayNameOfResolved(path, &stamp);
}

// An open folder and what its entries' bookmarks share; nothing opened when the folder cannot
// be read.
struct OpenFolder {
    DIR* dir = nullptr;
    struct stat stat {};
    std::optional<BookmarkResolver::FolderBookmarker> bookmarker;

    explicit OpenFolder(const Path& folder) {
        OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd) return;
        dir = ::fstat(fd.get(), &stat) == 0 ? ::fdopendir(fd.get()) : nullptr;
        if (!dir) return;
        fd.release();  // the folder stream owns it now
        bookmarker.emplace(folder, ::dirfd(dir));
        if (!bookmarker->valid()) bookmarker.reset();
    }
    ~OpenFolder() {
        if (dir) ::closedir(dir);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
};

}  // namespace

std::uint64_t FolderListing::madeCount() {
    return listingsMade.load();
}

std::uint64_t FolderListing::updateCount() {
    return updatesMade.load();
}

std::uint64_t FolderListing::bookmarkCount() {
    return bookmarksMade.load();
}

std::shared_ptr<const FolderListing> FolderListing::make(const Path& folder, const FolderListing* previous) {
    ++listingsMade;
    std::shared_ptr<FolderListing> listing(new FolderListing());
    listing->folder_ = folder;
    OpenFolder open(folder);
    if (!open.dir) return listing;
    listing->folderIdentity_ = fileIdentityOf(open.stat);
    // Bookmarks record the folder's path and identity: only a listing of the same folder at the
    // same place may lend its items.
    if (previous && (!previous->readable_ || previous->folder_ != folder ||
                     previous->folderIdentity_ != listing->folderIdentity_))
        previous = nullptr;
    if (!open.bookmarker) return listing;
    const BookmarkResolver::FolderBookmarker& bookmarker = *open.bookmarker;
    if (previous) {
        listing->items_.reserve(previous->items_.size() + 16);
        listing->entries_.reserve(previous->entries_.size() + 16);
    }
    const Date now = std::chrono::system_clock::now();
    // Extensions repeat: one collation key per extension and listing.
    std::unordered_map<std::string, std::string> kindKeys;
    while (dirent* found = ::readdir(open.dir)) {
        if (found->d_name[0] == '.') continue;  // hidden, and "." / ".."
        const auto stat = bookmarker.statEntry(found->d_name);
        if (!stat) continue;  // gone meanwhile
        Entry entry{found->d_name, stat->stamp.ino, mtimeNanoseconds(stat->stamp), nullptr};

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
        Entry made;
        FenceItem item;
        if (!listing->makeEntry(std::move(entry.name), *stat, beforeItem, now, bookmarker, kindKeys, made,
                                item))
            continue;
        listing->items_.push_back(std::move(item));
        listing->entries_.push_back(std::move(made));
    }
    listing->readable_ = true;
    listing->sortEntries();
    return listing;
}

std::vector<FenceItem> FolderListing::listItems(const Path& folder) {
    ++listingsMade;
    OpenFolder open(folder);
    if (!open.dir || !open.bookmarker) return {};
    const BookmarkResolver::FolderBookmarker& bookmarker = *open.bookmarker;
    // First each entry's name, look and sort key, names and keys in one buffer each; then the
    // items, made straight in the file manager's order into a list of the right size.
    struct Seen {
        std::size_t name, nameLength, key, keyLength;
        ObjectStat stat;
    };
    std::string names, keys;
    std::vector<Seen> seen;
    while (dirent* found = ::readdir(open.dir)) {
        const std::string_view name = found->d_name;
        if (name[0] == '.') continue;  // hidden, and "." / ".."
        const auto stat = bookmarker.statEntry(found->d_name);
        if (!stat) continue;  // gone meanwhile
        Seen& entry = seen.emplace_back(Seen{names.size(), name.size(), keys.size(), 0, *stat});
        names.append(name);
        NameOrder::appendStandardSortKey(name, keys);
        entry.keyLength = keys.size() - entry.key;
    }
    // Stable, like the listing's order.
    std::vector<std::uint32_t> order(seen.size());
    std::iota(order.begin(), order.end(), 0u);
    const std::string_view allKeys = keys;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return allKeys.substr(seen[a].key, seen[a].keyLength) <
               allKeys.substr(seen[b].key, seen[b].keyLength);
    });
    const Date now = std::chrono::system_clock::now();
    std::vector<FenceItem> items;
    items.reserve(seen.size());
    for (const std::uint32_t i : order) {
        const Seen& entry = seen[i];
        const std::string_view name = std::string_view(names).substr(entry.name, entry.nameLength);
        auto bookmark = bookmarker.makeBookmark(name, entry.stat);
        ++bookmarksMade;
        if (!bookmark) continue;
        FenceItem& item = items.emplace_back();
        item.id = Uuid::random();
        item.bookmark = std::move(*bookmark);
        item.fallbackName = shownName(bookmarker, name, entry.stat.stamp);
        item.addedAt = now;
        item.managed = false;
    }
    return items;
}

bool FolderListing::makeEntry(std::string name, const ObjectStat& stat, const FenceItem* before, Date now,
                              const BookmarkResolver::FolderBookmarker& bookmarker,
                              std::unordered_map<std::string, std::string>& kindKeys, Entry& entry,
                              FenceItem& item) const {
    auto bookmark = bookmarker.makeBookmark(name, stat);
    ++bookmarksMade;
    if (!bookmark) return false;
    item.id = before ? before->id : Uuid::random();  // same location, same id
    item.bookmark = std::move(*bookmark);
    item.fallbackName = shownName(bookmarker, name, stat.stamp);
    item.addedAt = before ? before->addedAt : now;
    item.managed = false;
    auto keys = std::make_shared<SortKeys>();
    keys->fileKey = NameOrder::standardSortKey(name);
    if (item.fallbackName != name) keys->nameKey = NameOrder::standardSortKey(item.fallbackName);
    std::string extension = BookmarkResolver::pathExtension(name);
    auto kind = kindKeys.find(extension);
    if (kind == kindKeys.end())
        kind = kindKeys.emplace(extension, NameOrder::localizedSortKey(extension)).first;
    keys->kindKey = kind->second;
    entry = Entry{std::move(name), stat.stamp.ino, mtimeNanoseconds(stat.stamp), std::move(keys)};
    return true;
}

std::shared_ptr<const FolderListing> FolderListing::update(std::shared_ptr<const FolderListing> previous,
                                                           const std::vector<std::string>& names) {
    if (!previous || !previous->readable_) return nullptr;
    OpenFolder open(previous->folder_);
    if (!open.dir || !open.bookmarker || fileIdentityOf(open.stat) != previous->folderIdentity_)
        return nullptr;
    const BookmarkResolver::FolderBookmarker& bookmarker = *open.bookmarker;
    ++updatesMade;
    std::shared_ptr<FolderListing> listing(new FolderListing());
    listing->folder_ = previous->folder_;
    listing->readable_ = true;
    listing->folderIdentity_ = previous->folderIdentity_;
    listing->base_ = previous.get();

    // What became of each name: its old entry leaves, a new one (if the name is there now) comes.
    const std::size_t oldCount = previous->items_.size();
    std::vector<bool> leaves(oldCount, false);
    std::vector<std::pair<Entry, FenceItem>> arrivals;
    std::unordered_map<std::string, std::string> kindKeys;
    const Date now = std::chrono::system_clock::now();
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) continue;
        const auto found = previous->indexByName_.find(name);
        const std::optional<std::uint32_t> old =
            found == previous->indexByName_.end() ? std::nullopt : std::optional(found->second);
        const std::optional<ObjectStat> stat = bookmarker.statEntry(name.c_str());
        const bool present = stat.has_value();
        if (!present && !old) continue;
        if (present && old && previous->entries_[*old].inode == stat->stamp.ino &&
            previous->entries_[*old].mtimeNs == mtimeNanoseconds(stat->stamp))
            continue;  // the same file as before
        if (old) leaves[*old] = true;
        if (present) {
            Entry entry;
            FenceItem item;
            if (listing->makeEntry(name, *stat, old ? &previous->items_[*old] : nullptr, now, bookmarker,
                                   kindKeys, entry, item))
                arrivals.emplace_back(std::move(entry), std::move(item));
        }
        listing->changedNames_.push_back(name);
    }
    if (listing->changedNames_.empty()) return previous;
    std::sort(listing->changedNames_.begin(), listing->changedNames_.end());
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const auto& a, const auto& b) {
        return a.first.keys->fileKey < b.first.keys->fileKey;
    });

    // The entries that stay are in order already: the arrivals are merged in.
    const std::uint32_t none = UINT32_MAX;
    std::vector<std::uint32_t> newIndexOfOld(oldCount, none);
    std::vector<std::uint32_t> newIndexOfArrival(arrivals.size());
    const std::size_t count =
        oldCount - std::size_t(std::count(leaves.begin(), leaves.end(), true)) + arrivals.size();
    listing->items_.reserve(count);
    listing->entries_.reserve(count);
    std::size_t nextOld = 0;
    for (std::size_t a = 0; a <= arrivals.size(); ++a) {
        for (; nextOld < oldCount; ++nextOld) {
            if (leaves[nextOld]) continue;
            if (a < arrivals.size() &&
                arrivals[a].first.keys->fileKey < previous->entries_[nextOld].keys->fileKey)
                break;
            newIndexOfOld[nextOld] = static_cast<std::uint32_t>(listing->items_.size());
            listing->items_.push_back(previous->items_[nextOld]);
            listing->entries_.push_back(previous->entries_[nextOld]);
        }
        if (a == arrivals.size()) break;
        newIndexOfArrival[a] = static_cast<std::uint32_t>(listing->items_.size());
        listing->items_.push_back(std::move(arrivals[a].second));
        listing->entries_.push_back(std::move(arrivals[a].first));
    }
    listing->indexNames();

    // Every order keeps the entries that stay as they were; an arrival goes where a stable sort
    // puts it: after the entries with an equal key that come before it in the listing's order.
    listing->listingOrder_.resize(listing->items_.size());
    std::iota(listing->listingOrder_.begin(), listing->listingOrder_.end(), 0u);
    const auto carry = [&](const std::vector<std::uint32_t>& old, std::vector<std::uint32_t>& made,
                           const auto& before) {
        made.reserve(listing->items_.size());
        for (const std::uint32_t i : old)
            if (newIndexOfOld[i] != none) made.push_back(newIndexOfOld[i]);
        for (const std::uint32_t arrival : newIndexOfArrival) {
            const auto at = std::upper_bound(
                made.begin(), made.end(), arrival,
                [&](std::uint32_t a, std::uint32_t b) { return before(a, b) || (!before(b, a) && a < b); });
            made.insert(at, arrival);
        }
    };
    const FolderListing& l = *listing;
    const auto nameKey = [&](std::uint32_t i) -> const std::string& {
        const SortKeys& keys = *l.entries_[i].keys;
        return keys.nameKey.empty() ? keys.fileKey : keys.nameKey;
    };
    carry(previous->byName_, listing->byName_,
          [&](std::uint32_t a, std::uint32_t b) { return nameKey(a) < nameKey(b); });
    carry(previous->byKind_, listing->byKind_, [&](std::uint32_t a, std::uint32_t b) {
        return l.entries_[a].keys->kindKey < l.entries_[b].keys->kindKey;
    });
    carry(previous->byDateAdded_, listing->byDateAdded_,
          [&](std::uint32_t a, std::uint32_t b) { return l.items_[a].addedAt < l.items_[b].addedAt; });
    return listing;
}

std::optional<FolderListing::RowChanges> FolderListing::changesBetween(const FolderListing& before,
                                                                       const FolderListing& after,
                                                                       FenceSortOrder sortOrder) {
    if (after.base_ != &before) return std::nullopt;
    const auto rowOf = [&](const FolderListing& listing,
                           const std::string& name) -> std::optional<std::size_t> {
        const auto found = listing.indexByName_.find(name);
        if (found == listing.indexByName_.end()) return std::nullopt;
        const auto& order = listing.order(sortOrder);
        return std::size_t(std::find(order.begin(), order.end(), found->second) - order.begin());
    };
    RowChanges changes;
    for (const std::string& name : after.changedNames_) {
        if (auto row = rowOf(before, name)) changes.removed.push_back(*row);
        if (auto row = rowOf(after, name)) changes.inserted.push_back(*row);
    }
    std::sort(changes.removed.rbegin(), changes.removed.rend());
    std::sort(changes.inserted.begin(), changes.inserted.end());
    return changes;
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

    indexNames();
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

void FolderListing::indexNames() {
    indexByName_.clear();
    indexByName_.reserve(entries_.size());
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        indexByName_.emplace(std::string_view(entries_[i].name), i);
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
