#include <algorithm>
#include <deque>
#include <numeric>
#include <set>
#include <unordered_set>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/NameOrder.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Runtime/Diagnostics.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"
#include "ZandleCore/Store/ItemNameCache.h"

// The items of collection fences.
namespace zandle {
namespace {

bool isCollection(const Fence* fence) {
    return fence && !fence->source.isFolder();
}

std::unordered_set<std::string> resolvedPaths(const std::vector<FenceItem>& items) {
    std::unordered_set<std::string> paths;
    for (const auto& item : items)
        if (auto url = BookmarkResolver::resolve(item.bookmark)) paths.insert(PathRules::standardized(*url));
    return paths;
}

// One built item, or none, per URL passed in; `movedTo` when the file went into the storage folder.
struct BuiltEntry {
    Path source;
    std::optional<FenceItem> item;
    std::optional<Path> movedTo;
};

}  // namespace

Path FenceStore::itemsDirectory(const Uuid& fenceID) const {
    return directory_ / "FencedItems" / fenceID.toString();
}

bool FenceStore::isManagedURL(const Path& url, const Uuid& fenceID) const {
    const std::string prefix = PathRules::standardized(itemsDirectory(fenceID)) + "/";
    return PathRules::standardized(url).starts_with(prefix);
}

bool FenceStore::isManagedItem(const FenceItem& item, const Uuid& fenceID) const {
    if (item.managed) return true;
    const auto url = BookmarkResolver::resolve(item.bookmark);
    return url && isManagedURL(*url, fenceID);
}

std::optional<Path> FenceStore::resolvedURL(const FenceItem& item) const {
    return BookmarkResolver::resolve(item.bookmark);
}

std::string FenceStore::resolvedName(const FenceItem& item) const {
    if (auto url = BookmarkResolver::resolve(item.bookmark)) return BookmarkResolver::displayName(*url);
    return item.fallbackName;
}

std::optional<Path> FenceStore::moveIntoStorage(const Path& url, const Uuid& fenceID, FileError& error) const {
    const Path folder = itemsDirectory(fenceID);
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    if (created) {
        error = FileError::posix(created.value(), folder.string());
        return std::nullopt;
    }
    const Path sameName = folder / Path(PathRules::standardized(url)).filename();
    if (SafeMove::entryExists(sameName) && PathRules::standardized(sameName) == PathRules::standardized(url))
        return sameName;  // the URL already names the target
    return SafeMove::moveIntoFolder(url, folder, error);
}

namespace {

// buildItems with the link back to each source, shared by addItems (which returns files whose
// fence went away meanwhile) and buildItems.
std::vector<BuiltEntry> buildEntries(
    const FenceStore& store, const std::vector<Path>& urls, const Uuid& fenceID,
    const std::function<std::optional<Path>(const Path&, FileError&)>& intoStorage) {
    std::vector<BuiltEntry> entries;
    entries.reserve(urls.size());
    for (const auto& url : urls) {
        BuiltEntry entry{url, std::nullopt, std::nullopt};
        // Taken before the move: a launcher keeps its own name as the fallback.
        const std::string fallbackName = BookmarkResolver::displayName(url);
        Path location = url;
        if (!PathRules::isLeftInPlace(url) && !store.isManagedURL(url, fenceID)) {
            FileError error;
            if (auto moved = intoStorage(url, error)) {
                location = *moved;
                entry.movedTo = *moved;
            } else {
                diagnose("moveIntoStorage failed for " +
                         Path(PathRules::standardized(url)).filename().string() + ": " + error.description);
            }
        }
        if (auto bookmark = BookmarkResolver::makeBookmark(location)) {
            FenceItem item;
            item.id = Uuid::random();
            item.bookmark = std::move(*bookmark);
            item.fallbackName = fallbackName;
            item.addedAt = std::chrono::system_clock::now();
            item.managed = store.isManagedURL(location, fenceID);
            entry.item = std::move(item);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<FenceItem> itemsOf(std::vector<BuiltEntry>& entries) {
    std::vector<FenceItem> items;
    for (auto& e : entries)
        if (e.item) items.push_back(std::move(*e.item));
    return items;
}

}  // namespace

std::vector<FenceItem> FenceStore::buildItems(const std::vector<Path>& urls, const Uuid& fenceID) const {
    auto entries = buildEntries(*this, urls, fenceID, [&](const Path& url, FileError& error) {
        return moveIntoStorage(url, fenceID, error);
    });
    return itemsOf(entries);
}

void FenceStore::insertBuiltItems(std::vector<FenceItem> built, const std::vector<Path>&, const Uuid& fenceID,
                                  bool dedupe) {
    Fence* fence = firstFence(fenceID);
    if (!fence) return;
    if (fence->source.itemList()) {
        mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
            auto& items = *firstFence(fenceID)->source.itemList();
            std::unordered_set<std::string> present;
            if (dedupe) present = resolvedPaths(items);
            for (auto& item : built) {
                if (dedupe) {
                    const auto url = BookmarkResolver::resolve(item.bookmark);
                    if (url && present.count(PathRules::standardized(*url))) continue;
                }
                items.push_back(std::move(item));
            }
        });
        // A storage folder deleted while watched was made again by the moves: watch it again.
        if (auto it = watchers_.find(fenceID); it != watchers_.end() && it->second->isLost())
            it->second->start();
    }
    touch();
}

// A drop onto a folder portal (or onto a fence that does not exist) is refused before any file
// moves: it would only bury the files in a storage folder no fence shows.
void FenceStore::addItems(const std::vector<Path>& urls, const Uuid& fenceID, bool dedupe) {
    if (!isCollection(firstFence(fenceID))) return;
    std::weak_ptr<FenceStore> weak = weak_from_this();
    ioQueue().async([weak, urls, fenceID, dedupe] {
        auto store = weak.lock();
        if (!store) return;
        auto entries = buildEntries(*store, urls, fenceID, [&](const Path& url, FileError& error) {
            return store->moveIntoStorage(url, fenceID, error);
        });
        const auto mainQueue = store->mainQueue_;
        store.reset();  // never the last owner on this thread while posting
        mainQueue->post([weakAgain = weak, entries = std::move(entries), urls, fenceID, dedupe]() mutable {
            auto store = weakAgain.lock();
            if (!store) return;
            if (isCollection(store->firstFence(fenceID))) {
                store->insertBuiltItems(itemsOf(entries), urls, fenceID, dedupe);
                return;
            }
            // The fence went away while its files were being moved: put them back where they were.
            std::vector<std::pair<Path, Path>> back;
            for (const auto& e : entries)
                if (e.movedTo) back.emplace_back(*e.movedTo, e.source.parent_path());
            if (back.empty()) return;
            store->ioQueue().async([back] {
                for (const auto& [from, folder] : back) {
                    FileError error;
                    SafeMove::moveIntoFolder(from, folder, error);
                }
            });
        });
    });
}

void FenceStore::addItemsBlocking(const std::vector<Path>& urls, const Uuid& fenceID, bool dedupe) {
    if (!isCollection(firstFence(fenceID))) return;
    insertBuiltItems(buildItems(urls, fenceID), urls, fenceID, dedupe);
}

void FenceStore::removeItem(const Uuid& itemID, const Uuid& fenceID, bool returnManagedToDesktop) {
    Fence* fence = firstFence(fenceID);
    if (!isCollection(fence)) return;
    const auto& items = *fence->source.itemList();
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const FenceItem& i) { return i.id == itemID; });
    if (it == items.end()) return;
    const FenceItem item = *it;
    const auto url = BookmarkResolver::resolve(item.bookmark);
    const auto erase = [itemID, fenceID](FenceStore& store) {
        if (!store.firstFence(fenceID) || !store.firstFence(fenceID)->source.itemList()) return;
        store.mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
            std::erase_if(*store.firstFence(fenceID)->source.itemList(),
                          [&](const FenceItem& i) { return i.id == itemID; });
        });
        store.touch();
    };
    if (!returnManagedToDesktop || !url || !(item.managed || isManagedURL(*url, fenceID))) {
        erase(*this);
        return;
    }
    // The item goes once its file is back on the Desktop: a file that cannot go back (Desktop
    // read-only, full, or not a folder) stays in the fence rather than hidden in storage.
    const Path desktop = systemFolders().desktop;
    std::weak_ptr<FenceStore> weak = weak_from_this();
    const auto mainQueue = mainQueue_;
    ioQueue().async([weak, mainQueue, erase, from = *url, desktop] {
        std::error_code ignored;
        std::filesystem::create_directories(desktop, ignored);
        FileError error;
        if (!SafeMove::moveIntoFolder(from, desktop, error)) return;
        mainQueue->post([weak, erase] {
            if (auto store = weak.lock()) erase(*store);
        });
    });
}

void FenceStore::moveItem(const Uuid& fenceID, const Uuid& itemID, std::optional<Uuid> before) {
    // An item dropped on its own cell stays where it is.
    if (!firstFence(fenceID) || before == itemID) return;
    mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
        auto* items = firstFence(fenceID)->source.itemList();
        if (!items || items->empty()) return;
        auto it =
            std::find_if(items->begin(), items->end(), [&](const FenceItem& i) { return i.id == itemID; });
        if (it == items->end()) return;
        FenceItem taken = std::move(*it);
        items->erase(it);
        auto target = items->end();
        if (before)
            target = std::find_if(items->begin(), items->end(),
                                  [&](const FenceItem& i) { return i.id == *before; });
        items->insert(target, std::move(taken));
    });
    touch();
}

// Each item is resolved once per call (not once per comparison), and items whose bookmark does
// not resolve go after all others in the kind order, which keeps it a strict weak ordering.
std::vector<FenceItem> FenceStore::visibleItems(const Fence& fence) const {
    // A portal's listing comes sorted every way from the background: nothing to sort here.
    if (fence.source.isFolder())
        if (auto presorted = presortedPortalItems(fence)) return std::move(*presorted);
    static const std::vector<FenceItem> none;
    const std::vector<FenceItem>* source = &none;
    if (fence.source.isFolder()) {
        if (auto it = portalContents_.find(fence.id); it != portalContents_.end()) source = &it->second;
    } else if (const auto* items = fence.source.itemList()) {
        source = items;
    }
    const std::vector<FenceItem>& list = *source;
    if (fence.sortOrder == FenceSortOrder::manual || list.size() < 2) return list;

    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    switch (fence.sortOrder) {
        case FenceSortOrder::manual:
            break;
        case FenceSortOrder::name: {
            // Keys of unchanged files come from the cache; the others are made here and kept.
            nameCache_->startPass(list.size());
            const BookmarkResolver::Batch batch;
            std::deque<std::string> unresolved;  // keys of the fallback names, where they stay put
            std::vector<const std::string*> keys;
            keys.reserve(list.size());
            for (const auto& item : list) {
                if (const auto* entry = nameCache_->lookup(item, batch)) {
                    keys.push_back(&entry->standardKey);
                } else {
                    keys.push_back(&unresolved.emplace_back(NameOrder::standardSortKey(item.fallbackName)));
                }
            }
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return *keys[a] < *keys[b]; });
            break;
        }
        case FenceSortOrder::kind: {
            nameCache_->startPass(list.size());
            const BookmarkResolver::Batch batch;
            std::vector<const std::string*> keys;  // null: does not resolve
            keys.reserve(list.size());
            for (const auto& item : list) {
                const auto* entry = nameCache_->lookup(item, batch);
                keys.push_back(entry ? &nameCache_->extensionKey(*entry) : nullptr);
            }
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                if (!keys[a] || !keys[b]) return keys[a] && !keys[b];
                return *keys[a] < *keys[b];
            });
            break;
        }
        case FenceSortOrder::dateAdded:
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return list[a].addedAt < list[b].addedAt; });
            break;
    }
    // Each item copied once, straight into its place.
    std::vector<FenceItem> sorted;
    sorted.reserve(list.size());
    for (const std::size_t i : order) sorted.push_back(list[i]);
    return sorted;
}

}  // namespace zandle
