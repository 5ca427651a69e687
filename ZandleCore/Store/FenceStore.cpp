/*
 * Holds the fence document on the main thread, loads fences.json when created, and saves it on a
 * separate thread once edits settle. Each fence or settings editor runs its change through
 * mutateDocument, which tells the change signal, the document-change signal and the touched
 * fences' observers in turn; the editor then calls touch, which schedules saveNow 400 ms later.
 * saveNow passes FenceCopies' shared copies to the DocumentWriter, whose writeDocument encodes
 * them, sets aside an unreadable file and calls writeFileAtomically. Portal lists sit beside the
 * document with their own version numbers and are never saved.
 */
#include "ZandleCore/Store/FenceStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "ZandleCore/Files/AtomicFile.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/Diagnostics.h"
#include "ZandleCore/Runtime/IsoDate.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/DocumentWriter.h"
#include "ZandleCore/Store/FenceCopies.h"
#include "ZandleCore/Store/ItemNameCache.h"

namespace zandle {
namespace {

constexpr auto saveDelay = std::chrono::milliseconds(400);

enum class ReadOutcome { read, missing, failed };

// The largest document read; anything bigger is not one of ours and is set aside unread.
constexpr off_t maxDocumentSize = 64 * 1024 * 1024;

// Reads the document without ever blocking on it: a FIFO, a device or anything else that is not
// a regular file, or a file over the size limit, counts as unreadable.
ReadOutcome readWholeFile(const Path& path, std::string& contents) {
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; ENOENT is told apart so a
    // missing file starts a fresh document instead of being set aside.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadOutcome::missing : ReadOutcome::failed;
    struct stat st {};
    ReadOutcome outcome = ReadOutcome::failed;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxDocumentSize) {
        // One byte more than the size, so an unchanged file ends with a read of 0 and no resize: a
        // 10-byte file reads 10 into 11 bytes, then hits the end.
        std::string buffer(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t filled = 0;
        for (;;) {
            if (filled == buffer.size()) {
                if (buffer.size() > static_cast<std::size_t>(maxDocumentSize)) break;  // grew meanwhile
                // Doubles up to one byte past the limit, so a file of exactly maxDocumentSize
                // still ends with a read of 0 while any larger one fills the buffer and is
                // refused.
                buffer.resize(std::min<std::size_t>(buffer.size() * 2, maxDocumentSize + 1));
            }
            const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                buffer.resize(filled);
                contents = std::move(buffer);
                outcome = ReadOutcome::read;
                break;
            }
            filled += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return outcome;
}

// Keeps an unreadable document under fences.json.unreadable-<UTC time>, never replacing an
// earlier one that was set aside in the same second. A symbolic link is set aside as the link.
// 0, or the errno.
int setAside(const Path& fileURL) {
    const std::string base =
        fileURL.string() + ".unreadable-" + formatIsoDate(std::chrono::system_clock::now());
    // Tries base, then base-2, base-3 and so on up to base-999; EEXIST moves on to the next name,
    // and any other error stops and is returned.
    for (int n = 1; n < 1000; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        const int error = SafeMove::renameWithoutReplacing(fileURL, target);
        if (error == 0 || error == ENOENT) return 0;  // ENOENT: nothing left to keep
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// Clamps into [low, high]; NaN becomes `low`, since a NaN in the document would stop every save.
double clamp(double value, double low, double high) {
    // std::max and std::min here would pass a NaN straight through, so it is caught first;
    // clamp(0.1, 0.2, 1.0) gives 0.2.
    if (std::isnan(value)) return low;
    return std::min(std::max(value, low), high);
}

}  // namespace

std::shared_ptr<FenceStore> FenceStore::create(std::shared_ptr<MainQueue> mainQueue, SystemFolders folders,
                                               std::optional<Path> directory) {
    Path dir = directory.value_or(folders.defaultStoreDirectory());
    // Built with new because make_shared cannot reach the private constructor; the document is
    // loaded before any caller can observe or edit it.
    std::shared_ptr<FenceStore> store(
        new FenceStore(std::move(mainQueue), std::move(folders), std::move(dir)));
    store->load();
    return store;
}

FenceStore::FenceStore(std::shared_ptr<MainQueue> mainQueue, SystemFolders folders, Path directory)
    : mainQueue_(std::move(mainQueue)),
      folders_(std::move(folders)),
      directory_(std::move(directory)),
      fileURL_(directory_ / "fences.json"),
      nameCache_(std::make_unique<ItemNameCache>()),
      fenceCopies_(std::make_unique<FenceCopies>()),
      writer_(std::make_unique<DocumentWriter>()),
      ioQueue_(std::make_unique<WorkQueue>(4)) {}

// The writer finishes the last save before the fields it writes from go.
FenceStore::~FenceStore() {
    // Runs in the body, before any member is destroyed, so the join comes ahead of ioQueue_'s
    // destruction too.
    writer_.reset();
}

void FenceStore::load() {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);  // failure: loading falls back below
    removeStaleTemporaries(fileURL_);

    std::string contents;
    switch (readWholeFile(fileURL_, contents)) {
        case ReadOutcome::missing:
            // No file: document_ keeps its default value until the first save writes one.
            return;
        case ReadOutcome::failed:
            // The file stays in place and document_ keeps its default value; writeDocument moves
            // the file aside before the first save.
            unreadableAwaitingSetAside_ = true;
            return;
        case ReadOutcome::read:
            break;
    }
    auto decoded = decodeDocument(contents);
    // A file that reads but does not decode is handled like one that cannot be read: set aside,
    // never written over.
    if (decoded.document)
        document_ = std::move(*decoded.document);
    else
        unreadableAwaitingSetAside_ = true;
}

// ---- observation ----

Subscription FenceStore::observeChanges(std::function<void()> onChange) {
    return changed_.connect(std::move(onChange));
}

Subscription FenceStore::observeDocumentChanges(std::function<void(const DocumentChange&)> onChange) {
    return documentChanges_.connect(std::move(onChange));
}

Subscription FenceStore::observeFence(const Uuid& fenceID, std::function<void(FenceChange)> onChange) {
    // operator[] adds a signal for an id that has none yet, even one no fence has;
    // tellFenceObservers drops it once its observers are gone.
    return fenceSignals_[fenceID].connect(std::move(onChange));
}

bool DocumentChange::touchesFence(const Uuid& fenceID) const {
    return allFences || std::find(fences.begin(), fences.end(), fenceID) != fences.end();
}

const Fence* FenceStore::findFence(const Uuid& fenceID) const {
    for (const auto& f : document_.fences)
        if (f.id == fenceID) return &f;
    return nullptr;
}

void FenceStore::mutateDocument(const DocumentChange& scope,
                                const std::function<void(FenceDocument&)>& change) {
    change(document_);
    // Noted before any observer runs, so a saveNow made from an observer already copies the
    // changed fences afresh.
    fenceCopies_->noteChange(scope);
    changed_.emit();
    documentChanges_.emit(scope);
    // Only the fences the change touched hear of it; every fence shows the settings.
    std::vector<Uuid> observed;
    // The ids are copied out first because tellFenceObservers may erase entries of fenceSignals_
    // while they are told.
    if (scope.allFences || scope.settings)
        for (const auto& [id, signal] : fenceSignals_) observed.push_back(id);
    // A settings change has no fences and allFences false, so this loop does nothing and each
    // observed fence hears only settings below.
    for (const Uuid& id : scope.allFences ? observed : scope.fences)
        tellFenceObservers(id, FenceChange::record);
    if (scope.settings)
        for (const Uuid& id : observed) tellFenceObservers(id, FenceChange::settings);
}

void FenceStore::tellFenceObservers(const Uuid& fenceID, FenceChange change) {
    const auto it = fenceSignals_.find(fenceID);
    if (it == fenceSignals_.end()) return;
    if (it->second.slotCount() == 0) {  // every observer of that fence has gone
        fenceSignals_.erase(it);
        return;
    }
    it->second.emit(change);
}

std::uint64_t FenceStore::portalContentsVersion(const Uuid& fenceID) const {
    const auto it = portalVersions_.find(fenceID);
    return it == portalVersions_.end() ? 0 : it->second;
}

void FenceStore::setPortalContents(const Uuid& fenceID, std::vector<FenceItem> items) {
    portalContents_[fenceID] = std::move(items);
    // One counter for all fences, so a version is never reused: setting A, then B, then A gives A
    // 1, B 2, A 3.
    portalVersions_[fenceID] = ++lastPortalVersion_;
    changed_.emit();
    tellFenceObservers(fenceID, FenceChange::portalContents);
}

void FenceStore::erasePortalContents(const Uuid& fenceID) {
    portalContents_.erase(fenceID);
    // With its version gone, portalContentsVersion returns 0 again for this fence.
    portalVersions_.erase(fenceID);
    changed_.emit();
    tellFenceObservers(fenceID, FenceChange::portalContents);
}

Fence* FenceStore::firstFence(const Uuid& fenceID) {
    auto it = std::find_if(document_.fences.begin(), document_.fences.end(),
                           [&](const Fence& f) { return f.id == fenceID; });
    // Points into document_.fences; adding a fence may reallocate the vector, so the pointer is
    // not kept past the next change.
    return it == document_.fences.end() ? nullptr : &*it;
}

// ---- saving ----

void FenceStore::touch() {
    // This second emission is why observeChanges hears each edit twice: once from mutateDocument,
    // once here.
    changed_.emit();
    // Replaces any pending timer, so edits closer than saveDelay share one save; the weak pointer
    // lets a store destroyed before the delay skip it.
    saveWorkItem_.cancel();
    std::weak_ptr<FenceStore> weak = weak_from_this();
    saveWorkItem_ = mainQueue_->postAfter(saveDelay, [weak] {
        if (auto store = weak.lock()) store->saveNow();
    });
}

// The main thread only takes a copy of the document (of the fences changed since the last save; the
// others are shared with it), in the order of the changes; encoding and the disk are the writer
// thread's.
void FenceStore::saveNow() {
    // Taken on the main thread, where document_ lives; the lambda gets the version and settings by
    // value and the fences as shared immutable copies, and never reads document_ itself.
    auto fences = fenceCopies_->copy(document_.fences);
    writer_->submit(
        [this, version = document_.version, fences = std::move(fences), settings = document_.settings] {
            FenceDocument document;
            document.version = version;
            document.settings = settings;
            document.fences.reserve(fences.size());
            for (const auto& fence : fences) document.fences.push_back(*fence);
            writeDocument(document);
        });
}

void FenceStore::waitForSaves() {
    writer_->waitUntilIdle();
}

void FenceStore::writeDocument(const FenceDocument& document) {
    const auto encoded = encodeDocument(document);
    if (!encoded) return;
    if (unreadableAwaitingSetAside_) {
        // Never write over a document we could not read: keep it beside ours first.
        if (const int error = setAside(fileURL_)) {
            saveFailed(std::strerror(error));
            return;
        }
        // Cleared only after a successful set-aside: when it fails this save is skipped and the
        // next one tries again, so the unread file is never replaced.
        unreadableAwaitingSetAside_ = false;
    }
    if (const auto failure = writeFileAtomically(fileURL_, *encoded)) {
        // Retried by the next change; said once until a save succeeds again.
        saveFailed(failure->domain == "posix" ? std::strerror(failure->code) : failure->description);
        return;
    }
    saveFailing_ = false;
}

void FenceStore::saveFailed(const std::string& reason) {
    if (saveFailing_) return;
    saveFailing_ = true;
    diagnose("could not save " + fileURL_.string() + ": " + reason);
}

// ---- fences ----

void FenceStore::normalizeZ() {
    std::vector<std::pair<std::int64_t, Uuid>> order;
    order.reserve(document_.fences.size());
    for (const auto& f : document_.fences) order.emplace_back(f.zIndex, f.id);
    // Stable sort keeps document order among equal ranks: zIndex 5, 2, 5 on A, B, C gives B 0, A
    // 1, C 2.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t p = 0; p < order.size(); ++p)
        if (Fence* f = firstFence(order[p].second)) f->zIndex = static_cast<std::int64_t>(p);
}

Fence FenceStore::addFence(const Fence& fence) {
    DocumentChange scope = DocumentChange::ofFenceList(fence.id);
    scope.allFences = true;  // the ranks of all fences are renumbered
    mutateDocument(scope, [&](FenceDocument& document) {
        document.fences.push_back(fence);
        // normalizeZ works on document_, the same object the lambda receives; the new fence's
        // zIndex only decides where it sorts.
        normalizeZ();
    });
    touch();
    if (fence.source.isFolder())
        watchPortal(fence.id);
    else
        watchStorage(fence.id);
    return fence;
}

void FenceStore::updateFence(const Uuid& fenceID, const std::function<void(Fence&)>& change) {
    // An unknown id returns here, so no observer hears of it and no save is scheduled.
    if (!firstFence(fenceID)) return;
    mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) { change(*firstFence(fenceID)); });
    touch();
}

void FenceStore::removeFenceRecord(const Uuid& fenceID) {
    mutateDocument(DocumentChange::ofFenceList(fenceID), [&](FenceDocument& document) {
        std::erase_if(document.fences, [&](const Fence& f) { return f.id == fenceID; });
    });
    erasePortalContents(fenceID);
    portalStates_.erase(fenceID);
    if (auto it = watchers_.find(fenceID); it != watchers_.end()) {
        it->second->stop();
        watchers_.erase(it);
    }
    touch();
}

void FenceStore::removeFence(const Uuid& fenceID) {
    // Marked before the removal can be saved: after a crash the next start returns a marked
    // folder, and leaves alone one kept by removeFenceKeepingFiles.
    markStorageForReturn(fenceID);
    removeFenceRecord(fenceID);
    returnStorageToDesktop(fenceID);
}

void FenceStore::removeFenceKeepingFiles(const Uuid& fenceID) {
    removeFenceRecord(fenceID);
}

std::optional<Fence> FenceStore::fence(const Uuid& fenceID) const {
    for (const auto& f : document_.fences)
        if (f.id == fenceID) return f;
    return std::nullopt;
}

void FenceStore::bringToFront(const Uuid& fenceID) {
    // Highest rank of all fences, the moved one included: with ranks 0, 1, 2, bringing the first
    // forward gives it 3. Nothing is renumbered, so gaps can remain.
    std::int64_t top = 0;
    if (!document_.fences.empty())
        top = std::max_element(document_.fences.begin(), document_.fences.end(),
                               [](const Fence& a, const Fence& b) { return a.zIndex < b.zIndex; })
                  ->zIndex;
    if (!firstFence(fenceID)) return;
    mutateDocument(DocumentChange::ofFence(fenceID),
                   [&](FenceDocument&) { firstFence(fenceID)->zIndex = top + 1; });
    touch();
}

void FenceStore::updateSettings(const std::function<void(AppSettings&)>& change) {
    mutateDocument(DocumentChange::ofSettings(), [&](FenceDocument& document) { change(document.settings); });
    touch();
}

bool FenceStore::toggleCleanDesktop() {
    mutateDocument(DocumentChange::ofSettings(), [](FenceDocument& document) {
        AppSettings& s = document.settings;
        // Turning on remembers whether clean mode is what hid the real icons, and turning off
        // unhides them only then; with hideRealDesktopIcons already true, they stay hidden
        // afterwards.
        if (!s.cleanModeActive) {
            s.cleanModeActive = true;
            s.fencesHidden = true;
            if (!s.hideRealDesktopIcons) s.realIconsHiddenByClean = true;
            s.hideRealDesktopIcons = true;
        } else {
            s.cleanModeActive = false;
            s.fencesHidden = false;
            if (s.realIconsHiddenByClean) {
                s.hideRealDesktopIcons = false;
                s.realIconsHiddenByClean = false;
            }
        }
    });
    touch();
    return document_.settings.cleanModeActive;
}

void FenceStore::updateAppearance(const Uuid& fenceID, std::optional<double> opacity,
                                  std::optional<double> cornerRadius, std::optional<bool> clearGlass) {
    if (!firstFence(fenceID)) return;
    mutateDocument(DocumentChange::ofFence(fenceID), [&](FenceDocument&) {
        Fence& f = *firstFence(fenceID);
        // Out-of-range values are pinned: opacity 1.5 becomes 1.0, a NaN corner radius 4.0; a
        // nullopt argument leaves its field as it was.
        if (opacity) f.opacity = clamp(*opacity, 0.2, 1.0);
        if (cornerRadius) f.cornerRadius = clamp(*cornerRadius, 4.0, 48.0);
        if (clearGlass) f.clearGlass = *clearGlass;
    });
    touch();
}

}  // namespace zandle
