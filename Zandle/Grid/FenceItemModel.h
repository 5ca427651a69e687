#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPersistentModelIndex>
#include <memory>
#include <optional>
#include <vector>

#include "ZandleCore/Model/FenceItem.h"

namespace zandle {

class FenceStore;
struct PortalContentsChange;

// The visible items of one fence as a list model. A new list is merged in by removals, moves and
// insertions, so persistent indexes (selection, hover, scroll position) outlive a folder change.
// Names, file locations and pictures are worked out only for rows that are asked about.
class FenceItemModel final : public QAbstractListModel {
public:
    // Items shown where they already are: `rows` point into what `owner` keeps alive, so a long
    // portal listing is shown without a copy of its items.
    struct SharedItems {
        std::shared_ptr<const void> owner;
        std::vector<const FenceItem*> rows;
    };

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,  // the item id's text
        ThumbnailRole,                  // QImage with its shadow, or none until one has arrived
    };

    FenceItemModel(std::shared_ptr<FenceStore> store, Uuid fenceID, QObject* parent = nullptr);

    void setItems(std::vector<FenceItem> items);
    void setSharedItems(SharedItems items);
    // Takes in a change of a few rows without comparing whole lists, and then shows the change's
    // own list. False, changing nothing, when its rows do not fit the list.
    bool applyChange(const PortalContentsChange& change);
    void setIconSize(double iconSize);
    double iconSize() const { return iconSize_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const FenceItem& item(int row) const { return *rows_[std::size_t(row)].item; }
    std::optional<int> rowOf(const Uuid& itemID) const;
    QString name(int row) const;
    std::optional<Path> url(int row) const;
    bool isManaged(int row) const;

    // Pictures are kept by file and size, for about two screens of cells.
    static QString thumbnailKey(const Path& url, double iconSize);
    bool hasThumbnail(int row) const;
    void setThumbnail(const QString& key, const QImage& picture);
    void setThumbnailCapacity(int cells);
    // Rows scrolled out of [first, last) need no repaint when their picture arrives.
    void forgetAwaitedOutside(int first, int last);

private:
    // What is worked out about a row once it is asked about; most rows of a long list never are.
    struct Details {
        std::optional<QString> name;
        std::optional<std::optional<Path>> url;
        std::optional<bool> managed;
        QString thumbnailKey;  // for thumbnailKeySize
        double thumbnailKeySize = 0;
    };
    struct Row {
        const FenceItem* item = nullptr;
        mutable std::unique_ptr<Details> details;
    };
    Details& details(int row) const;
    // The picture's key of a row with a file, made once per icon size.
    const QString* thumbnailKeyOf(int row) const;
    void reorderRows(const std::vector<std::size_t>& order);
    void awaitThumbnail(const QString& key, int row) const;

    std::shared_ptr<FenceStore> store_;
    Uuid fenceID_;
    double iconSize_ = 64;
    std::shared_ptr<const void> owner_;  // keeps what rows_ point into
    std::vector<Row> rows_;
    QCache<QString, QImage> thumbnails_;
    // The rows shown without their picture, by the picture's key: a picture that arrives repaints
    // these and nothing else, without looking through every row.
    mutable QHash<QString, std::vector<QPersistentModelIndex>> awaited_;
};

}  // namespace zandle
