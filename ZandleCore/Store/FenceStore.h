#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZandleCore/Files/FileError.h"
#include "ZandleCore/Model/FenceDocument.h"
#include "ZandleCore/Runtime/MainQueue.h"
#include "ZandleCore/Runtime/Signal.h"
#include "ZandleCore/Store/SystemFolders.h"

namespace zandle {

class DocumentWriter;
class FenceCopies;
class FolderListing;
class ItemNameCache;
class FolderWatcher;
class WorkQueue;

// The current entries of each folder portal, by fence id. Never saved.
using PortalContents = std::map<Uuid, std::vector<FenceItem>>;

// How a portal's list, in its fence's sort order, changed when a few of its entries did.
struct PortalContentsChange {
    std::vector<std::size_t> removed;                         // rows of the list before, last first
    std::vector<std::pair<std::size_t, FenceItem>> inserted;  // rows of the list after, first first
    // Every row of the list after, in order, pointing into what `owner` keeps alive: a view that
    // shows the list without copying it moves over to this one.
    std::shared_ptr<const void> owner;
    std::vector<const FenceItem*> rows;
};

// What one change of the document touched, so that an observer can pass over the changes that
// are not its business without looking at the document.
struct DocumentChange {
    std::vector<Uuid> fences;  // records changed, added or removed
    bool fenceList = false;    // fences were added or removed
    bool settings = false;
    bool allFences = false;  // any record may have changed (stacking ranks renumbered)

    static DocumentChange ofFence(const Uuid& fenceID) { return {{fenceID}, false, false, false}; }
    static DocumentChange ofFenceList(const Uuid& fenceID) { return {{fenceID}, true, false, false}; }
    static DocumentChange ofSettings() { return {{}, false, true, false}; }
    bool touchesFence(const Uuid& fenceID) const;
};

// What a fence's own observers are told about.
enum class FenceChange {
    record,          // the fence's record changed, was added or removed
    settings,        // the settings every fence shows (icon size, hidden flag, …) changed
    portalContents,  // the portal's list was set again
};

// The single owner of the document. Every operation runs on the main thread; observers are told
// synchronously, after the new value is held. Background file work runs on ioQueue and holds the
// store weakly.
class FenceStore : public std::enable_shared_from_this<FenceStore> {
public:
    // Loads directory/fences.json (default directory: folders.defaultStoreDirectory()). A file
    // that exists but cannot be read or decoded is set aside before anything is written over it.
    static std::shared_ptr<FenceStore> create(std::shared_ptr<MainQueue> mainQueue, SystemFolders folders,
                                              std::optional<Path> directory = std::nullopt);
    ~FenceStore();
    FenceStore(const FenceStore&) = delete;
    FenceStore& operator=(const FenceStore&) = delete;

    const FenceDocument& document() const { return document_; }
    const PortalContents& portalContents() const { return portalContents_; }
    // Changes each time a portal's list is set again (0: none), so a viewer can tell it has a new
    // list without keeping a copy of the old one to compare.
    std::uint64_t portalContentsVersion(const Uuid& fenceID) const;
    // The rows that take `fence`'s visible items as they were at `shownVersion` to the current
    // ones, when the portal's list changed by a few entries since; nothing when it must be read
    // whole (a full listing, another sort order, versions missed).
    std::optional<PortalContentsChange> portalContentsChange(const Fence& fence,
                                                             std::uint64_t shownVersion) const;
    const Path& fileURL() const { return fileURL_; }
    const Path& directory() const { return directory_; }
    const SystemFolders& systemFolders() const { return folders_; }
    MainQueue& mainQueue() const { return *mainQueue_; }
    WorkQueue& ioQueue() const { return *ioQueue_; }

    // ---- observation ----
    // Anything changed: the document (as it changes, and again as its save is scheduled) or a
    // portal's list.
    [[nodiscard]] Subscription observeChanges(std::function<void()> onChange);
    // Every change of the document, once, with what it touched (after the one above).
    [[nodiscard]] Subscription observeDocumentChanges(std::function<void(const DocumentChange&)> onChange);
    // The changes of one fence only: a change costs its own fence's observers, not every fence's.
    [[nodiscard]] Subscription observeFence(const Uuid& fenceID, std::function<void(FenceChange)> onChange);
    // The first fence with the id without a copy; valid until the next change of the document.
    const Fence* findFence(const Uuid& fenceID) const;

    // ---- saving and fences ----
    // Hands a copy of the document to the writer thread and returns; the saves reach the disk in
    // the order they were asked for.
    void saveNow();
    // Returns once every save asked for so far is on the disk (at quit; destroying the store
    // waits too).
    void waitForSaves();
    Fence addFence(const Fence& fence);
    void updateFence(const Uuid& fenceID, const std::function<void(Fence&)>& change);
    void removeFence(const Uuid& fenceID);
    void removeFenceKeepingFiles(const Uuid& fenceID);
    std::optional<Fence> fence(const Uuid& fenceID) const;
    void bringToFront(const Uuid& fenceID);
    void updateSettings(const std::function<void(AppSettings&)>& change);
    bool toggleCleanDesktop();
    void updateAppearance(const Uuid& fenceID, std::optional<double> opacity,
                          std::optional<double> cornerRadius, std::optional<bool> clearGlass);

    // ---- items of collection fences ----
    void addItems(const std::vector<Path>& urls, const Uuid& fenceID, bool dedupe);
    void addItemsBlocking(const std::vector<Path>& urls, const Uuid& fenceID, bool dedupe);
    void removeItem(const Uuid& itemID, const Uuid& fenceID, bool returnManagedToDesktop);
    void moveItem(const Uuid& fenceID, const Uuid& itemID, std::optional<Uuid> before);
    void transferItem(const Uuid& itemID, const Uuid& fromFenceID, const Uuid& toFenceID);
    std::vector<FenceItem> visibleItems(const Fence& fence) const;
    // What a portal fence shows, without a copy: visibleItems(fence) is this listing's items in
    // its order(fence.sortOrder). None while the fence shows anything else (not a portal, not
    // listed yet, or its contents set from elsewhere).
    std::shared_ptr<const FolderListing> shownPortalListing(const Fence& fence) const;
    std::string resolvedName(const FenceItem& item) const;
    std::optional<Path> resolvedURL(const FenceItem& item) const;
    bool isManagedItem(const FenceItem& item, const Uuid& fenceID) const;
    bool isManagedURL(const Path& url, const Uuid& fenceID) const;
    Path itemsDirectory(const Uuid& fenceID) const;

    // ---- managed storage ----
    void watchStorage(const Uuid& fenceID, bool reconcileOnceWatching = false);
    void reconcileManagedStorage(const Uuid& fenceID);
    // At start-up: finishes returning to the Desktop the storage folders of removeFence that a
    // crash cut short, drops their mark where the fence was not removed after all, and clears up
    // moves a crash cut short (in the background). Folders kept by removeFenceKeepingFiles stay.
    void recoverStrandedStorage();

    // ---- folder portals ----
    void makePortal(const Uuid& fenceID, const Path& folder);
    void makePortalBlocking(const Uuid& fenceID, const Path& folder);
    void refreshPortal(const Uuid& fenceID);
    void refreshPortalBlocking(const Uuid& fenceID);
    void startWatchingAllPortals();
    void moveIntoPortal(const Uuid& fenceID, const std::vector<Path>& urls);
    std::map<Path, FileError> moveIntoPortalBlocking(const Uuid& fenceID, const std::vector<Path>& urls);

    // ---- layout snapshots ----
    LayoutSnapshot saveLayoutSnapshot(std::optional<std::string> name = std::nullopt);
    void restoreLayoutSnapshot(const Uuid& snapshotID);
    void deleteLayoutSnapshot(const Uuid& snapshotID);

    // ---- internal steps, public so that their races can be tested directly ----
    void touch();
    void normalizeZ();
    std::vector<FenceItem> buildItems(const std::vector<Path>& urls,
                                      const Uuid& fenceID) const;  // any thread
    void insertBuiltItems(std::vector<FenceItem> built, const std::vector<Path>& urls, const Uuid& fenceID,
                          bool dedupe);
    void applyManagedReconcile(const Uuid& fenceID, const std::vector<Path>& files,
                               const std::vector<FenceItem>& built);
    bool hasWatcher(const Uuid& fenceID) const { return watchers_.count(fenceID) != 0; }
    // The first step of removeFence: durably marks the fence's storage folder as going back to the
    // Desktop. False when there is no folder to mark or the mark could not be written.
    bool markStorageForReturn(const Uuid& fenceID);

private:
    FenceStore(std::shared_ptr<MainQueue> mainQueue, SystemFolders folders, Path directory);
    void load();

    // Applies `change` to the document, then tells observers (change signal, document changes,
    // then the observers of what `scope` says was touched).
    void mutateDocument(const DocumentChange& scope, const std::function<void(FenceDocument&)>& change);
    void tellFenceObservers(const Uuid& fenceID, FenceChange change);
    void setPortalContents(const Uuid& fenceID, std::vector<FenceItem> items);
    void erasePortalContents(const Uuid& fenceID);
    Fence* firstFence(const Uuid& fenceID);  // first-match lookup, main thread only
    void removeFenceRecord(const Uuid& fenceID);
    void writeDocument(const FenceDocument& document);  // writer thread
    void saveFailed(const std::string& reason);  // writer thread; one diagnostic per streak of failures

    std::optional<Path> moveIntoStorage(const Path& url, const Uuid& fenceID,
                                        FileError& error) const;  // any thread
    void watchPortal(const Uuid& fenceID, bool refreshOnceWatching = false);
    static std::map<Path, FileError> performMove(const std::vector<Path>& urls,
                                                 const Path& folder);  // any thread
    void returnStorageToDesktop(const Uuid& fenceID);  // schedules the file step of removeFence

    // ---- portal listings (FenceStorePortals.cpp) ----
    struct PortalState;
    PortalState& portalState(const Uuid& fenceID);
    // Asks for a listing of the whole folder, or of just the entries of `names`.
    void requestPortalListing(const Uuid& fenceID, bool everything,
                              const std::vector<std::string>& names = {});
    void startPortalListing(const Uuid& fenceID, const Path& folder);
    // `items`: the listing's items for portalContents; nothing when the listing is an update of
    // the one published, whose changed rows are then applied to portalContents in place.
    void finishPortalListing(const Uuid& fenceID, std::uint64_t epoch,
                             std::shared_ptr<const FolderListing> listing,
                             std::optional<std::vector<FenceItem>> items);
    void publishPortalListing(const Uuid& fenceID, std::shared_ptr<const FolderListing> listing,
                              std::optional<std::vector<FenceItem>> items);
    void portalFolderChanged(const Uuid& fenceID);
    void followMovedPortal(const Uuid& fenceID, const Path& movedTo);
    void watchForPortalReturn(const Uuid& fenceID);
    std::optional<std::vector<FenceItem>> presortedPortalItems(const Fence& fence) const;

    std::shared_ptr<MainQueue> mainQueue_;
    SystemFolders folders_;
    Path directory_;
    Path fileURL_;
    FenceDocument document_;
    PortalContents portalContents_;
    std::map<Uuid, std::uint64_t> portalVersions_;
    std::uint64_t lastPortalVersion_ = 0;
    TaskHandle saveWorkItem_;
    // Set while loading, then the writer thread's alone.
    bool unreadableAwaitingSetAside_ = false;  // fences.json exists but could not be read or decoded
    bool saveFailing_ = false;                 // the last save failed and has been reported
    std::map<Uuid, std::shared_ptr<FolderWatcher>> watchers_;
    std::map<Uuid, std::shared_ptr<PortalState>> portalStates_;
    Signal<> changed_;
    Signal<const DocumentChange&> documentChanges_;
    std::map<Uuid, Signal<FenceChange>> fenceSignals_;
    std::unique_ptr<ItemNameCache> nameCache_;  // for visibleItems, main thread
    std::unique_ptr<FenceCopies> fenceCopies_;  // for saveNow, main thread
    std::unique_ptr<DocumentWriter> writer_;
    std::unique_ptr<WorkQueue> ioQueue_;  // last member: destroyed first, so queued work finishes first
};

}  // namespace zandle
