/*
 * Presents a fence's items as a Qt list model whose rows point into an item list kept alive by
 * owner_. A new list is merged by turning its difference from the shown one into removal, move,
 * reorder and insertion signals; applyChange instead uses a change's own row positions. Names,
 * locations and picture keys are asked of the store on first use and kept per row. Pictures arrive
 * through setThumbnail, and awaited_ names the rows it must repaint.
 */
#include "Zandle/Grid/FenceItemModel.h"

#include <utility>

#include "Zandle/Grid/ItemListDiff.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

// The cache starts with room for 16 pictures, each inserted at a cost of one, until
// setThumbnailCapacity resizes it.
FenceItemModel::FenceItemModel(std::shared_ptr<FenceStore> store, Uuid fenceID, QObject* parent)
    : QAbstractListModel(parent), store_(std::move(store)), fenceID_(fenceID), thumbnails_(16) {}

int FenceItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

void FenceItemModel::setItems(std::vector<FenceItem> items) {
    // The vector is const once shared, so the element pointers taken below stay valid for as long
    // as the owner lives.
    auto owned = std::make_shared<const std::vector<FenceItem>>(std::move(items));
    SharedItems shared{owned, {}};
    shared.rows.reserve(owned->size());
    for (const FenceItem& item : *owned) shared.rows.push_back(&item);
    setSharedItems(std::move(shared));
}

void FenceItemModel::setSharedItems(SharedItems items) {
    const std::vector<const FenceItem*>& after = items.rows;
    if (rows_.empty()) {  // the first listing: nothing to keep, no differences to work out
        owner_ = std::move(items.owner);
        if (after.empty()) return;
        beginInsertRows({}, 0, int(after.size()) - 1);
        rows_.reserve(after.size());
        for (const FenceItem* item : after) rows_.push_back({item, nullptr});
        endInsertRows();
        return;
    }
    // Rows not replaced yet still point into the previous list until the end.
    const std::shared_ptr<const void> previousOwner = std::exchange(owner_, std::move(items.owner));
    std::vector<Uuid> before, afterIDs;
    before.reserve(rows_.size());
    afterIDs.reserve(after.size());
    for (const Row& row : rows_) before.push_back(row.item->id);
    for (const FenceItem* item : after) afterIDs.push_back(item->id);

    // Removals come from the end, then moves or one reorder, then insertions by final position.
    // Each step's indices refer to the rows as the earlier steps left them.
    for (const ListStep& step : diffItemLists(before, afterIDs)) {
        const int first = int(step.first);
        const auto at = rows_.begin() + std::ptrdiff_t(step.first);
        switch (step.kind) {
            case ListStep::Kind::remove:
                beginRemoveRows({}, first, first + int(step.count) - 1);
                rows_.erase(at, at + std::ptrdiff_t(step.count));
                endRemoveRows();
                break;
            case ListStep::Kind::insert: {
                beginInsertRows({}, first, first + int(step.count) - 1);
                std::vector<Row> added;
                added.reserve(step.count);
                for (std::size_t i = step.first; i < step.first + step.count; ++i)
                    added.push_back({after[i], nullptr});
                rows_.insert(at, std::make_move_iterator(added.begin()),
                             std::make_move_iterator(added.end()));
                endInsertRows();
                break;
            }
            case ListStep::Kind::move: {
                const int to = int(step.to);
                // Qt counts the destination in the list before the move: row 1 going to index 3 is
                // announced as going before row 4, while an upward move passes its index
                // unchanged.
                beginMoveRows({}, first, first, {}, to > first ? to + 1 : to);
                Row moved = std::move(rows_[step.first]);
                rows_.erase(at);
                rows_.insert(rows_.begin() + std::ptrdiff_t(step.to), std::move(moved));
                endMoveRows();
                break;
            }
            case ListStep::Kind::reorder:
                reorderRows(step.order);
                break;
        }
    }

    // Every row now points into the new list; rows that kept their id but whose record changed
    // (a renamed or moved file) forget what was worked out about them and are told apart.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (row.item == after[i]) continue;
        // Records are compared while previousOwner still holds the old list; equal ones only
        // change where they point and keep their details.
        const bool same = *row.item == *after[i];
        row.item = after[i];
        if (same) continue;
        row.details.reset();
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed);
    }
}

bool FenceItemModel::applyChange(const PortalContentsChange& change) {
    // Removed indices must be in range and strictly descending. Inserted positions must be
    // strictly ascending, lie inside the resulting list and name the same id there. Any failure
    // returns before a row or signal changes.
    std::size_t size = rows_.size();
    for (std::size_t i = 0; i < change.removed.size(); ++i)
        if (change.removed[i] >= size || (i > 0 && change.removed[i] >= change.removed[i - 1])) return false;
    // Example: 10 rows with 2 removed and 3 inserted leave 11, and the change's list must hold
    // exactly 11 rows.
    size = size - change.removed.size() + change.inserted.size();
    if (!change.owner || change.rows.size() != size) return false;
    for (std::size_t i = 0; i < change.inserted.size(); ++i)
        if (change.inserted[i].first >= size ||
            (i > 0 && change.inserted[i].first <= change.inserted[i - 1].first) ||
            change.rows[change.inserted[i].first]->id != change.inserted[i].second.id)
            return false;
    // Runs of neighbouring rows go in one step each.
    for (std::size_t i = 0; i < change.removed.size();) {
        std::size_t j = i + 1;
        while (j < change.removed.size() && change.removed[j] + 1 == change.removed[j - 1]) ++j;
        // A run lasts while each index is one below the last: removed {7, 6, 5, 2} goes as rows 5
        // to 7, then row 2. Higher rows go first so lower indices stay valid.
        const int first = int(change.removed[j - 1]), last = int(change.removed[i]);
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
        i = j;
    }
    for (std::size_t i = 0; i < change.inserted.size();) {
        std::size_t j = i + 1;
        // Positions are final ones, so going upwards places each run where earlier rows already
        // stand: inserted {1, 2, 5} goes as rows 1 to 2, then row 5.
        while (j < change.inserted.size() && change.inserted[j].first == change.inserted[j - 1].first + 1)
            ++j;
        const int first = int(change.inserted[i].first);
        beginInsertRows({}, first, first + int(j - i) - 1);
        std::vector<Row> added;
        added.reserve(j - i);
        for (std::size_t k = i; k < j; ++k) added.push_back({change.rows[change.inserted[k].first], {}});
        rows_.insert(rows_.begin() + first, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        endInsertRows();
        i = j;
    }
    // The rows that stayed are the same records in the change's list: they point there now, so
    // the list before can go.
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].item = change.rows[i];
    // owner_ changes only after every row is repointed, so rows into the old list stay valid
    // through the signals above. Kept rows keep their details and get no dataChanged.
    owner_ = change.owner;
    return true;
}

// order[i] is the current index of the row that ends at position i, and newRow is its inverse:
// order {2, 0, 1} gives newRow {1, 2, 0}, so a persistent index on row 0 moves to row 1.
void FenceItemModel::reorderRows(const std::vector<std::size_t>& order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(order.size());
    std::vector<Row> reordered;
    reordered.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRow[order[i]] = int(i);
        reordered.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(reordered);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) to.push_back(this->index(newRow[std::size_t(index.row())]));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FenceItemModel::setIconSize(double iconSize) {
    if (iconSize == iconSize_) return;
    iconSize_ = iconSize;
    // Picture keys include the icon size, so every row's picture is announced as changed; the keys
    // themselves are remade lazily in thumbnailKeyOf.
    if (!rows_.empty()) Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {ThumbnailRole});
}

std::optional<int> FenceItemModel::rowOf(const Uuid& itemID) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].item->id == itemID) return int(i);
    return std::nullopt;
}

FenceItemModel::Details& FenceItemModel::details(int row) const {
    std::unique_ptr<Details>& details = rows_[std::size_t(row)].details;
    if (!details) details = std::make_unique<Details>();
    return *details;
}

QString FenceItemModel::name(int row) const {
    Details& d = details(row);
    if (!d.name) d.name = QString::fromStdString(store_->resolvedName(item(row)));
    return *d.name;
}

std::optional<Path> FenceItemModel::url(int row) const {
    Details& d = details(row);
    // The outer optional records that the store was asked, so a row without a file is not asked
    // again.
    if (!d.url) d.url = store_->resolvedURL(item(row));
    return *d.url;
}

bool FenceItemModel::isManaged(int row) const {
    Details& d = details(row);
    if (!d.managed) d.managed = store_->isManagedItem(item(row), fenceID_);
    return *d.managed;
}

QString FenceItemModel::thumbnailKey(const Path& url, double iconSize) {
    return QString::fromStdString(url.string()) + QLatin1Char('@') + QString::number(iconSize);
}

// Returns null for a row with no file; otherwise a pointer into the row's Details, valid until
// those details are reset or the row is removed.
const QString* FenceItemModel::thumbnailKeyOf(int row) const {
    const std::optional<Path> file = url(row);
    if (!file) return nullptr;
    Details& d = details(row);
    if (d.thumbnailKey.isNull() || d.thumbnailKeySize != iconSize_) {
        d.thumbnailKey = thumbnailKey(*file, iconSize_);
        d.thumbnailKeySize = iconSize_;
    }
    return &d.thumbnailKey;
}

bool FenceItemModel::hasThumbnail(int row) const {
    const QString* key = thumbnailKeyOf(row);
    if (!key) return true;
    if (thumbnails_.contains(*key)) return true;
    awaitThumbnail(*key, row);
    return false;
}

void FenceItemModel::awaitThumbnail(const QString& key, int row) const {
    std::vector<QPersistentModelIndex>& rows = awaited_[key];
    for (const QPersistentModelIndex& waiting : rows)
        if (waiting.row() == row) return;
    rows.emplace_back(index(row));
}

void FenceItemModel::setThumbnail(const QString& key, const QImage& picture) {
    // A null picture is cached too, so data() stops registering its rows as waiting and returns
    // nothing for them.
    thumbnails_.insert(key, new QImage(picture));
    const auto waiting = awaited_.find(key);
    if (waiting == awaited_.end()) return;
    // The waiting rows are taken out and their entry erased before any signal, so no iterator into
    // awaited_ is held while connected views react.
    const std::vector<QPersistentModelIndex> rows = std::move(waiting.value());
    awaited_.erase(waiting);
    for (const QPersistentModelIndex& row : rows) {
        if (!row.isValid()) continue;  // removed meanwhile
        // The row may show another file or size by now; its own picture repaints it then.
        const QString* shown = thumbnailKeyOf(row.row());
        if (!shown || *shown != key) continue;
        const QModelIndex changed = index(row.row());
        Q_EMIT dataChanged(changed, changed, {ThumbnailRole});
    }
}

void FenceItemModel::forgetAwaitedOutside(int first, int last) {
    for (auto it = awaited_.begin(); it != awaited_.end();) {
        std::vector<QPersistentModelIndex>& rows = it.value();
        std::erase_if(rows, [&](const QPersistentModelIndex& row) {
            // Example: with first 10 and last 30, rows 10 to 29 keep waiting, while row 30 is
            // forgotten, as are removed rows.
            return !row.isValid() || row.row() < first || row.row() >= last;
        });
        it = rows.empty() ? awaited_.erase(it) : std::next(it);
    }
}

void FenceItemModel::setThumbnailCapacity(int cells) {
    // Two pictures per visible cell, never below 16: 40 cells allow 80, and 5 cells still allow
    // 16.
    thumbnails_.setMaxCost(std::max(16, cells * 2));
}

QVariant FenceItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return name(index.row());
        case ItemIdRole:
            return QString::fromStdString(item(index.row()).id.toString());
        case ThumbnailRole: {
            const QString* key = thumbnailKeyOf(index.row());
            if (!key) return {};
            const QImage* picture = thumbnails_.object(*key);
            if (!picture) awaitThumbnail(*key, index.row());
            return picture && !picture->isNull() ? QVariant(*picture) : QVariant();
        }
        default:
            return {};
    }
}

}  // namespace zandle
