#include "ZandleCore/Store/FenceStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "ZandleCore/Files/AtomicFile.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/IsoDate.h"
#include "ZandleCore/Runtime/WorkQueue.h"

namespace zandle {
namespace {

constexpr auto saveDelay = std::chrono::milliseconds(400);

enum class ReadOutcome { read, missing, failed };

ReadOutcome readWholeFile(const Url& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return errno == ENOENT ? ReadOutcome::missing : ReadOutcome::failed;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return ReadOutcome::failed;
    contents = std::move(buffer).str();
    return ReadOutcome::read;
}

// Keeps an unreadable document under fences.json.unreadable-<UTC time>, never replacing an
// earlier one that was set aside in the same second.
bool setAside(const Url& fileURL) {
    const std::string base =
        fileURL.string() + ".unreadable-" + formatIsoDate(std::chrono::system_clock::now());
    for (int n = 1; n < 1000; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, fileURL.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == ENOENT) return true;  // nothing left to keep
        if (errno != EEXIST) return false;
    }
    return false;
}

// Clamps into [low, high]; NaN becomes `low`, since a NaN in the document would stop every save.
double clamp(double value, double low, double high) {
    if (std::isnan(value)) return low;
    return std::min(std::max(value, low), high);
}

}  // namespace

std::shared_ptr<FenceStore> FenceStore::create(std::shared_ptr<MainQueue> mainQueue, SystemFolders folders,
                                               std::optional<Url> directory) {
    Url dir = directory.value_or(folders.defaultStoreDirectory());
    std::shared_ptr<FenceStore> store(
        new FenceStore(std::move(mainQueue), std::move(folders), std::move(dir)));
    store->load();
    return store;
}

FenceStore::FenceStore(std::shared_ptr<MainQueue> mainQueue, SystemFolders folders, Url directory)
    : mainQueue_(std::move(mainQueue)),
      folders_(std::move(folders)),
      directory_(std::move(directory)),
      fileURL_(directory_ / "fences.json"),
      ioQueue_(std::make_unique<WorkQueue>(4)) {}

FenceStore::~FenceStore() = default;

void FenceStore::load() {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);  // failure: loading falls back below
    removeStaleTemporaries(fileURL_);

    std::string contents;
    switch (readWholeFile(fileURL_, contents)) {
        case ReadOutcome::missing:
            return;
        case ReadOutcome::failed:
            unreadableAwaitingSetAside_ = true;
            return;
        case ReadOutcome::read:
            break;
    }
    auto decoded = decodeDocument(contents);
    if (decoded.document)
        document_ = std::move(*decoded.document);
    else
        unreadableAwaitingSetAside_ = true;
}

// ---- observation ----

Subscription FenceStore::observeChanges(std::function<void()> onChange) {
    return changed_.connect(std::move(onChange));
}

Subscription FenceStore::observeDocument(std::function<void(const FenceDocument&)> onDocument) {
    return documentChanged_.connect(std::move(onDocument));
}

Subscription FenceStore::observePortalContents(std::function<void(const PortalContents&)> onContents) {
    return portalContentsChanged_.connect(std::move(onContents));
}

void FenceStore::mutateDocument(const std::function<void(FenceDocument&)>& change) {
    change(document_);
    changed_.emit();
    documentChanged_.emit(document_);
}

void FenceStore::setPortalContents(const Uuid& fenceID, std::vector<FenceItem> items) {
    portalContents_[fenceID] = std::move(items);
    changed_.emit();
    portalContentsChanged_.emit(portalContents_);
}

void FenceStore::erasePortalContents(const Uuid& fenceID) {
    portalContents_.erase(fenceID);
    changed_.emit();
    portalContentsChanged_.emit(portalContents_);
}

Fence* FenceStore::firstFence(const Uuid& fenceID) {
    auto it = std::find_if(document_.fences.begin(), document_.fences.end(),
                           [&](const Fence& f) { return f.id == fenceID; });
    return it == document_.fences.end() ? nullptr : &*it;
}

// ---- saving ----

void FenceStore::touch() {
    changed_.emit();
    saveWorkItem_.cancel();
    std::weak_ptr<FenceStore> weak = weak_from_this();
    saveWorkItem_ = mainQueue_->postAfter(saveDelay, [weak] {
        if (auto store = weak.lock()) store->saveNow();
    });
}

void FenceStore::saveNow() {
    const auto encoded = encodeDocument(document_);
    if (!encoded) return;
    if (unreadableAwaitingSetAside_) {
        // Never write over a document we could not read: keep it beside ours first.
        if (!setAside(fileURL_)) return;
        unreadableAwaitingSetAside_ = false;
    }
    writeFileAtomically(fileURL_, *encoded);  // a failure is retried by the next change
}

// ---- fences ----

void FenceStore::normalizeZ() {
    std::vector<std::pair<std::int64_t, Uuid>> order;
    order.reserve(document_.fences.size());
    for (const auto& f : document_.fences) order.emplace_back(f.zIndex, f.id);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t p = 0; p < order.size(); ++p)
        if (Fence* f = firstFence(order[p].second)) f->zIndex = static_cast<std::int64_t>(p);
}

Fence FenceStore::addFence(const Fence& fence) {
    mutateDocument([&](FenceDocument& document) {
        document.fences.push_back(fence);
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
    if (!firstFence(fenceID)) return;
    mutateDocument([&](FenceDocument&) { change(*firstFence(fenceID)); });
    touch();
}

void FenceStore::removeFenceRecord(const Uuid& fenceID) {
    mutateDocument([&](FenceDocument& document) {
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
    std::int64_t top = 0;
    if (!document_.fences.empty())
        top = std::max_element(document_.fences.begin(), document_.fences.end(),
                               [](const Fence& a, const Fence& b) { return a.zIndex < b.zIndex; })
                  ->zIndex;
    if (!firstFence(fenceID)) return;
    mutateDocument([&](FenceDocument&) { firstFence(fenceID)->zIndex = top + 1; });
    touch();
}

void FenceStore::updateSettings(const std::function<void(AppSettings&)>& change) {
    mutateDocument([&](FenceDocument& document) { change(document.settings); });
    touch();
}

bool FenceStore::toggleCleanDesktop() {
    mutateDocument([](FenceDocument& document) {
        AppSettings& s = document.settings;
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
    mutateDocument([&](FenceDocument&) {
        Fence& f = *firstFence(fenceID);
        if (opacity) f.opacity = clamp(*opacity, 0.2, 1.0);
        if (cornerRadius) f.cornerRadius = clamp(*cornerRadius, 4.0, 48.0);
        if (clearGlass) f.clearGlass = *clearGlass;
    });
    touch();
}

}  // namespace zandle
