#pragma once

#include <QAbstractItemView>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Zandle/Grid/FenceGridGeometry.h"
#include "ZandleCore/Model/Fence.h"
#include "ZandleCore/Runtime/Signal.h"
#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

class FenceDropReceiver;
class FenceItemDelegate;
class FenceItemModel;
class FenceStore;
class Thumbnailer;
class ThumbnailRequests;
class FileActions;
struct ItemMenuEntry;

// The scrolling grid of a fence's items below its title bar, or the empty placeholder. Only the
// cells on screen are painted and have their pictures asked for. Selection is single and kept by
// item id; a click on empty space clears it; a double-click opens; a secondary click opens the
// item menu. Every change goes through the store or the file actions.
class FenceGridView final : public QAbstractItemView {
public:
    FenceGridView(Uuid fenceID, std::shared_ptr<FenceStore> store, FileActions& fileActions,
                  QWidget* parent = nullptr);
    ~FenceGridView() override;

    // Told while a drag the fence takes hovers over the grid.
    std::function<void(bool)> onDropHighlight;

    FenceItemModel& itemModel() const { return *model_; }
    const std::optional<Uuid>& selectedID() const { return selectedID_; }
    const std::optional<Uuid>& hoveredID() const { return hoveredID_; }
    FenceGridGeometry geometry() const;
    bool isPortal() const { return isPortal_; }
    // Reads the fence and its items again (the store's signals call this too).
    void refresh();
    // The item menu of the item in `row` and what choosing an entry does.
    std::vector<ItemMenuEntry> itemMenu(int row) const;
    void perform(const ItemMenuEntry& entry, const Uuid& itemID);
    // Where thumbnails come from (the shared thumbnailer unless a test says otherwise). The grid
    // keeps a reference: the thumbnailer must outlive it.
    void setThumbnailer(Thumbnailer& thumbnailer);
    const ThumbnailRequests& thumbnailRequests() const { return *requests_; }

    // QAbstractItemView
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The grid takes whatever room the panel leaves it, down to none (a rolled-up fence).
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return currentIndex(); }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void requestVisibleThumbnails(std::size_t first, std::size_t last);
    void setHovered(std::optional<Uuid> id);
    void updateItem(const std::optional<Uuid>& id);
    void openItem(int row);
    void popUpItemMenu(int row, const QPoint& globalPosition);
    void startItemDrag(int row);

    Uuid fenceID_;
    std::shared_ptr<FenceStore> store_;
    FileActions& fileActions_;
    FenceItemModel* model_ = nullptr;
    FenceItemDelegate* delegate_ = nullptr;
    std::unique_ptr<ThumbnailRequests> requests_;
    std::unique_ptr<FenceDropReceiver> drops_;
    Thumbnailer* thumbnailer_ = nullptr;
    Subscription subscription_;

    // What of the record the grid shows: its items (or folder), their order and icon size.
    struct Content {
        FenceSource source;
        FenceSortOrder sortOrder;
        std::optional<double> iconSize;
    };
    bool showsCurrentContent() const;
    bool applyPortalChange();
    std::optional<Content> shownContent_;
    std::uint64_t shownPortalVersion_ = 0;
    bool isPortal_ = false;
    double iconSize_ = 64;
    std::optional<Uuid> selectedID_;
    std::optional<Uuid> hoveredID_;
    std::optional<QPoint> pressPoint_;
    std::optional<Uuid> pressedID_;
    bool scrollBarStyled_ = false;
};

}  // namespace zandle
