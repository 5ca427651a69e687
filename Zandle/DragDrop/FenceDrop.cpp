#include "Zandle/DragDrop/FenceDrop.h"

#include <algorithm>
#include <iterator>

#include <QMimeData>
#include <QUrl>

#include "Zandle/DragDrop/FenceDropTarget.h"

namespace zandle {
namespace {

// The local files named by a drop, in their order. Links to other hosts and other schemes are not
// files here.
std::vector<Path> fileURLs(const QMimeData& mime) {
    std::vector<Path> files;
    if (!mime.hasUrls()) return files;
    for (const QUrl& url : mime.urls()) {
        if (!url.isLocalFile()) continue;
        if (const QString host = url.host(); !host.isEmpty() && host != QLatin1String("localhost")) continue;
        Path path = Path(url.toLocalFile().toStdString()).lexically_normal();
        if (!path.has_filename()) path = path.parent_path();  // a folder written with its trailing "/"
        if (path.is_absolute() && path != path.root_path()) files.push_back(path);
    }
    return files;
}

bool isInside(const Path& path, const Path& folder) {
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// Zandle's own files are not taken from a drop: the data folder and what holds it, the document,
// the storage root and the storage folders themselves. Files inside a storage folder may be dropped
// like any others.
bool isZandlesOwn(const Path& path, const Path& dataDirectory) {
    if (dataDirectory.empty()) return false;
    const Path data = dataDirectory.lexically_normal();
    if (isInside(data, path)) return true;  // the data folder or one that holds it
    if (!isInside(path, data)) return false;
    const Path storageRoot = data / "FencedItems";
    if (!isInside(path, storageRoot)) return true;
    const Path inStorage = path.lexically_relative(storageRoot);
    return std::distance(inStorage.begin(), inStorage.end()) < 2;  // the root or a fence's folder
}

// Whether the private payload names the item of `ref`. A drag from another Zandle process carries
// the private type too; it must not move whatever this process dragged last.
bool payloadNames(const QMimeData& mime, const FenceDrag::Ref& ref) {
    const auto id = Uuid::fromString(mime.data(FenceDrag::mimeType()).trimmed().toStdString());
    return id && *id == ref.itemID;
}

}  // namespace

FenceDrop::FenceDrop(std::weak_ptr<FenceStore> store)
    : target_(FenceDropTarget::forStore(std::move(store))) {}

FenceDrop::FenceDrop(std::shared_ptr<FenceDropTarget> target) : target_(std::move(target)) {}

bool FenceDrop::offersAcceptedType(const QMimeData& mime) {
    return mime.hasFormat(FenceDrag::mimeType()) || !fileURLs(mime).empty();
}

bool FenceDrop::handleDrop(const QMimeData& mime, const Uuid& fenceID, std::optional<Uuid> before) {
    auto& current = FenceDrag::current();
    if (mime.hasFormat(FenceDrag::mimeType()) && current && payloadNames(mime, *current)) {
        const FenceDrag::Ref ref = *current;
        current.reset();
        if (ref.fenceID == fenceID)
            target_->moveItem(fenceID, ref.itemID, before);
        else
            transferAcrossFences(ref, fenceID);
        return true;
    }
    const auto files = fileURLs(mime);
    if (files.empty()) return false;
    // Files go where new items go (or into the portal's folder); `before` orders moves only.
    const auto kind = target_->fenceKind(fenceID);
    if (!kind) return true;
    const Path data = target_->dataDirectory();
    for (const Path& file : files) {
        if (isZandlesOwn(file, data)) continue;
        if (*kind == FenceDropTarget::FenceKind::portal)
            target_->moveIntoPortal(fenceID, {file});
        else
            target_->addItems({file}, fenceID, true);
    }
    return true;
}

void FenceDrop::transferAcrossFences(const FenceDrag::Ref& ref, const Uuid& toFence) {
    // Items of a portal stay in their folder; the drop is still taken.
    if (target_->fenceKind(ref.fenceID) != FenceDropTarget::FenceKind::collection) return;
    target_->transferItem(ref.itemID, ref.fenceID, toFence);
}

}  // namespace zandle
