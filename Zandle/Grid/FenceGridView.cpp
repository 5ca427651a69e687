/*
 * Presents one fence's items as a QAbstractItemView laid out by FenceGridGeometry, backed by a
 * FenceItemModel that refresh fills from the store and applyPortalChange patches. The store
 * subscription chooses between the two: a portal-contents change first tries the patch and falls
 * back to refresh, and any other change refreshes only when the shown source, order or icon size
 * no longer matches the record. A paint asks the geometry for the exposed index range and paints
 * those cells through the delegate. It then requests thumbnails for every row on screen.
 * Selection, hover and the pressed item are held as item ids, not rows, so reordering does not
 * move them.
 */
#include "Zandle/Grid/FenceGridView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "Platform/FileActions/FileActions.h"
#include "Zandle/DragDrop/FenceDrag.h"
#include "Zandle/DragDrop/FenceDropReceiver.h"
#include "Zandle/Grid/FenceItemDelegate.h"
#include "Zandle/Grid/FenceItemMenu.h"
#include "Zandle/Grid/FenceItemModel.h"
#include "Zandle/Fence/FenceMenuModel.h"
#include "Zandle/Grid/EmptyFencePlaceholder.h"
#include "Zandle/Grid/ThumbnailRequests.h"
#include "ZandleCore/Files/FolderListing.h"
#include "ZandleCore/Store/FenceStore.h"
#include "ZandleCore/Thumbnails/Thumbnailer.h"

namespace zandle {
namespace {

// Thin, translucent and without arrows, so that it lies on the glass instead of across it.
const char* scrollBarStyle =
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0px; border: none; }"
    "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 3px; min-height: "
    "24px; }"
    "QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 140); }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: none; background: "
    "none; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

// Rounds outward to whole pixels: x 16.5 with width 90 becomes x 16 with width 91.
QRect toQRect(const Rect& r) {
    return QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

}  // namespace

FenceGridView::FenceGridView(Uuid fenceID, std::shared_ptr<FenceStore> store, FileActions& fileActions,
                             QWidget* parent)
    : QAbstractItemView(parent), fenceID_(fenceID), store_(std::move(store)), fileActions_(fileActions) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);  // selection is the one item id below
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAutoScroll(true);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    // Both are parented to the view, so Qt deletes them with it.
    model_ = new FenceItemModel(store_, fenceID_, this);
    delegate_ = new FenceItemDelegate(this);
    setModel(model_);
    setItemDelegate(delegate_);
    // Each structural model change can alter row count or order, so the scroll range and the whole
    // viewport are redone.
    const auto relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(model_, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(model_, &QAbstractItemModel::rowsMoved, this, relayout);
    connect(model_, &QAbstractItemModel::layoutChanged, this, relayout);
    connect(model_, &QAbstractItemModel::modelReset, this, relayout);

    // Comes after the model exists because the request callback stores finished pictures into
    // model_.
    setThumbnailer(Thumbnailer::shared());

    drops_ = std::make_unique<FenceDropReceiver>(fenceID_, store_);
    drops_->onHighlight = [this](bool on) {
        if (onDropHighlight) onDropHighlight(on);
    };

    // Only this fence's changes reach the grid, and a move or a resize of the fence lists nothing.
    subscription_ = store_->observeFence(fenceID_, [this](FenceChange change) {
        // Skipped when the shown listing is already at the store's version. If the patch cannot be
        // applied, the whole list is read again.
        if (change == FenceChange::portalContents) {
            if (isPortal_ && store_->portalContentsVersion(fenceID_) != shownPortalVersion_ &&
                !applyPortalChange())
                refresh();
            return;
        }
        // Other changes refresh only when source, order or icon size differ from what is shown, so
        // moving the fence lists nothing.
        if (showsCurrentContent()) return;
        refresh();
    });
    refresh();
}

FenceGridView::~FenceGridView() {
    // Reporting zero visible cells withdraws this grid's share from the shared picture cache.
    if (thumbnailer_) thumbnailer_->noteVisibleCells(this, 0);
}

void FenceGridView::setThumbnailer(Thumbnailer& thumbnailer) {
    // The previous thumbnailer is told this grid shows nothing before the new one takes over, and
    // the request object is rebuilt for it.
    if (thumbnailer_ && thumbnailer_ != &thumbnailer) thumbnailer_->noteVisibleCells(this, 0);
    thumbnailer_ = &thumbnailer;
    requests_ = std::make_unique<ThumbnailRequests>(
        thumbnailer,
        [this](const QString& key, const QImage& picture) { model_->setThumbnail(key, picture); });
    viewport()->update();
}

bool FenceGridView::showsCurrentContent() const {
    const Fence* fence = store_->findFence(fenceID_);
    // No fence and nothing shown counts as current; only one of the two missing means a refresh is
    // due.
    if (!fence || !shownContent_) return !fence && !shownContent_;
    // Icon size is checked twice: the fence's own optional size, and the effective size, which can
    // change through document settings while the fence's own stays unset.
    return fence->sortOrder == shownContent_->sortOrder && fence->iconSize == shownContent_->iconSize &&
           effectiveIconSize(*fence, store_->document().settings) == iconSize_ &&
           fence->source == shownContent_->source;
}

// A few entries of the portal changed: only their rows are touched, not the whole list.
bool FenceGridView::applyPortalChange() {
    const Fence* fence = store_->findFence(fenceID_);
    // A patch only fits on top of the same source, order and icon size; false sends the caller to
    // a full refresh.
    if (!fence || !showsCurrentContent()) return false;
    const std::optional<PortalContentsChange> change =
        store_->portalContentsChange(*fence, shownPortalVersion_);
    // Also false when the store cannot describe the change since the shown version or the model
    // rejects it.
    if (!change || !model_->applyChange(*change)) return false;
    // Recorded only once the model has taken the patch, so a failed patch leaves the version that
    // refresh then replaces.
    shownPortalVersion_ = store_->portalContentsVersion(fenceID_);
    updateGeometries();
    viewport()->update();
    return true;
}

void FenceGridView::refresh() {
    const Fence* fence = store_->findFence(fenceID_);
    // Read first, so a later portal notification carrying this same version is ignored.
    shownPortalVersion_ = store_->portalContentsVersion(fenceID_);
    if (!fence) {
        shownContent_.reset();
        // isPortal_ and iconSize_ keep their previous values here.
        model_->setItems({});
        return;
    }
    shownContent_ = Content{fence->source, fence->sortOrder, fence->iconSize};
    iconSize_ = effectiveIconSize(*fence, store_->document().settings);
    isPortal_ = fence->source.isFolder();
    model_->setIconSize(iconSize_);
    delegate_->setIconSize(iconSize_);
    delegate_->setPortal(isPortal_);
    // A portal's listing is shown where the store keeps it: a long folder costs no copy.
    if (const std::shared_ptr<const FolderListing> listing = store_->shownPortalListing(*fence)) {
        // order lists indices into listing->items() for the chosen sort. Rows point into the
        // listing, and the listing itself travels with them in SharedItems.
        const std::vector<std::uint32_t>& order = listing->order(fence->sortOrder);
        FenceItemModel::SharedItems shown{listing, {}};
        shown.rows.reserve(order.size());
        for (const std::uint32_t i : order) shown.rows.push_back(&listing->items()[i]);
        model_->setSharedItems(std::move(shown));
    } else {
        model_->setItems(store_->visibleItems(*fence));
    }
    updateGeometries();
    viewport()->update();
}

FenceGridGeometry FenceGridView::geometry() const {
    // Built afresh from the current viewport width and row count, so a resize or row change needs
    // no extra bookkeeping.
    return {iconSize_, double(viewport()->width()), std::size_t(model_->rowCount())};
}

int FenceGridView::verticalOffset() const {
    return verticalScrollBar()->value();
}

void FenceGridView::updateGeometries() {
    const FenceGridGeometry g = geometry();
    const int pitch = int(g.cellSize().height + FenceGridGeometry::spacing);
    verticalScrollBar()->setSingleStep(std::max(1, pitch / 3));  // a wheel notch scrolls one row
    verticalScrollBar()->setPageStep(viewport()->height());
    // With content 500 high and a viewport 300 high, the range is 200; content that fits gives 0,
    // which keeps the as-needed bar hidden.
    const int range = std::max(0, int(std::ceil(g.contentHeight())) - viewport()->height());
    // A style sheet costs a parse and a style per grid; most fences never scroll, so the bar gets
    // its style only once it is about to show, before the scroll area lays it out.
    if (range > 0 && !scrollBarStyled_) {
        verticalScrollBar()->setStyleSheet(QString::fromLatin1(scrollBarStyle));
        scrollBarStyled_ = true;
    }
    verticalScrollBar()->setRange(0, range);
}

void FenceGridView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

QRect FenceGridView::visualRect(const QModelIndex& index) const {
    // The row bound turns an index beyond the current row count into an empty rect.
    if (!index.isValid() || index.row() >= model_->rowCount()) return {};
    // Content coordinates move to viewport coordinates by subtracting the scroll offset.
    return toQRect(geometry().itemRect(std::size_t(index.row()))).translated(0, -verticalOffset());
}

void FenceGridView::scrollTo(const QModelIndex& index, ScrollHint) {
    const QRect rect = visualRect(index);
    if (rect.isEmpty()) return;
    // Scrolls only as far as needed, leaving an inset of margin: a rect whose top is at −30 while
    // the offset is 100 sets the offset to 100 − 30 − 10 = 60.
    if (rect.top() < 0)
        verticalScrollBar()->setValue(verticalOffset() + rect.top() - int(FenceGridGeometry::inset));
    else if (rect.bottom() > viewport()->height())
        verticalScrollBar()->setValue(verticalOffset() + rect.bottom() - viewport()->height() +
                                      int(FenceGridGeometry::inset));
}

QModelIndex FenceGridView::indexAt(const QPoint& point) const {
    // Viewport coordinates move to content coordinates by adding the scroll offset.
    const auto row = geometry().indexAt({double(point.x()), double(point.y() + verticalOffset())});
    return row ? model_->index(int(*row)) : QModelIndex();
}

// ---- painting ----

void FenceGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // An empty model paints the placeholder instead, with the portal flag choosing the
    // folder-empty version.
    if (model_->rowCount() == 0) {
        paintEmptyFencePlaceholder(painter, isPortal_, viewport()->size(),
                                   std::max(1.0, devicePixelRatioF()));
        return;
    }
    const FenceGridGeometry g = geometry();
    const int offset = verticalOffset();
    const QRect exposed = event->rect();
    // bottom() + 1 because QRect's bottom is inclusive while the band is half-open.
    const auto [first, last] = g.indicesBetween(exposed.top() + offset, exposed.bottom() + 1 + offset);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (std::size_t i = first; i < last; ++i) {
        option.rect = toQRect(g.itemRect(i)).translated(0, -offset);
        // The range covers whole rows, so cells of those rows outside the exposed rect are
        // skipped.
        if (!option.rect.intersects(exposed)) continue;
        const Uuid& id = model_->item(int(i)).id;
        option.state.setFlag(QStyle::State_Selected, selectedID_ == id);
        option.state.setFlag(QStyle::State_MouseOver, hoveredID_ == id);
        delegate_->paint(&painter, option, model_->index(int(i)));
    }
    // Thumbnails follow the whole viewport, not just the exposed rect, so a partial repaint still
    // asks for every visible picture.
    const auto [shownFirst, shownLast] = g.indicesBetween(offset, offset + viewport()->height());
    requestVisibleThumbnails(shownFirst, shownLast);
}

void FenceGridView::requestVisibleThumbnails(std::size_t first, std::size_t last) {
    // The model is given the visible count as its capacity and the visible range [first, last).
    model_->setThumbnailCapacity(int(last - first));
    model_->forgetAwaitedOutside(int(first), int(last));
    // The shared picture cache grows and shrinks with the cells all grids show.
    thumbnailer_->noteVisibleCells(this, last - first);
    // Pictures have the screen's own pixels: a sharper one would be scaled down at every paint and
    // hold four times the memory on an ordinary screen.
    const double scale = std::max(1.0, devicePixelRatioF());
    std::vector<ThumbnailRequests::Request> wanted;
    for (std::size_t i = first; i < last; ++i) {
        const int row = int(i);
        // Rows that already have a picture are left out; the rest go to want as one list on each
        // call.
        if (model_->hasThumbnail(row)) continue;
        const Path url = *model_->url(row);
        // The key includes the icon size, so a size change asks for new pictures instead of
        // reusing old ones.
        wanted.push_back({FenceItemModel::thumbnailKey(url, iconSize_), url, iconSize_, scale});
    }
    requests_->want(std::move(wanted));
}

void FenceGridView::updateItem(const std::optional<Uuid>& id) {
    if (!id) return;
    if (const auto row = model_->rowOf(*id)) viewport()->update(visualRect(model_->index(*row)));
}

void FenceGridView::setHovered(std::optional<Uuid> id) {
    // Returning early on the same id avoids repainting while the pointer stays on one item.
    if (id == hoveredID_) return;
    // The old cell repaints without hover and the new one with it.
    updateItem(hoveredID_);
    hoveredID_ = id;
    updateItem(hoveredID_);
}

// ---- gestures ----

void FenceGridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const std::optional<Uuid> id =
        index.isValid() ? std::optional(model_->item(index.row()).id) : std::nullopt;
    if (event->button() == Qt::LeftButton) {
        // A click on an item selects it; a click anywhere else in the grid clears the selection.
        const std::optional<Uuid> previous = selectedID_;
        selectedID_ = id;
        // Both the old and new selections repaint, either of which may be nothing.
        updateItem(previous);
        updateItem(selectedID_);
        // Arms a drag for mouseMoveEvent. pressedID_ is empty after a press on empty space, and
        // that never starts a drag.
        pressPoint_ = event->position().toPoint();
        pressedID_ = id;
    } else if (event->button() == Qt::RightButton && index.isValid()) {
        popUpItemMenu(index.row(), event->globalPosition().toPoint());
    }
    event->accept();
}

void FenceGridView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // With a start distance of 10, a move of (6, 5) has length 11 and starts the drag.
    if ((event->buttons() & Qt::LeftButton) && pressPoint_ && pressedID_ &&
        (at - *pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag so later moves of the same press cannot start a second one.
        pressPoint_.reset();
        // The row is looked up by id because the model may have changed since the press.
        if (const auto row = model_->rowOf(*pressedID_)) startItemDrag(*row);
        return;
    }
    const QModelIndex index = indexAt(at);
    setHovered(index.isValid() ? std::optional(model_->item(index.row()).id) : std::nullopt);
}

void FenceGridView::mouseReleaseEvent(QMouseEvent* event) {
    pressPoint_.reset();
    pressedID_.reset();
    event->accept();
}

void FenceGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double-clicks of other buttons open nothing.
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) openItem(index.row());
    event->accept();
}

bool FenceGridView::viewportEvent(QEvent* event) {
    // Clears hover when the pointer leaves the viewport, so no cell stays highlighted.
    if (event->type() == QEvent::Leave) setHovered(std::nullopt);
    return QAbstractItemView::viewportEvent(event);
}

void FenceGridView::openItem(int row) {
    // An item whose URL does not resolve opens nothing.
    if (const std::optional<Path> url = store_->resolvedURL(model_->item(row))) fileActions_.open(*url);
}

// ---- the item menu ----

std::vector<ItemMenuEntry> FenceGridView::itemMenu(int row) const {
    // The entries depend on whether the item is managed, whether the fence is a portal, and
    // whether the item's URL resolves.
    return buildItemMenu(
        {model_->isManaged(row), isPortal_, store_->resolvedURL(model_->item(row)).has_value()});
}

void FenceGridView::perform(const ItemMenuEntry& entry, const Uuid& itemID) {
    // The menu is not modal, so the row is found again by id; an item removed meanwhile does
    // nothing.
    const std::optional<int> row = model_->rowOf(itemID);
    if (!row) return;
    const std::optional<Path> url = store_->resolvedURL(model_->item(*row));
    switch (entry.command) {
        case ItemCommand::none:
            return;
        case ItemCommand::open:
            if (url) fileActions_.open(*url);
            return;
        case ItemCommand::reveal:
            if (url) fileActions_.reveal(*url);
            return;
        case ItemCommand::moveToDesktop:
        case ItemCommand::removeFromFence:
            // Both commands take the item out of the fence through the same store call.
            store_->removeItem(itemID, fenceID_, true);
            return;
        case ItemCommand::moveToTrash:
            // The document follows from the folder's watcher once the file has gone.
            if (url) fileActions_.moveToTrash(*url);
            return;
    }
}

// Opened without a nested event loop, so that an entry that changes the fence never returns
// into a view that has gone.
void FenceGridView::popUpItemMenu(int row, const QPoint& globalPosition) {
    const Uuid id = model_->item(row).id;
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed. Being parented to the view, it also goes when the view
    // does.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ItemMenuEntry& entry : itemMenu(row)) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(entry.label));
        if (entry.destructive) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        // Captures the item id and a copy of the entry, not the row, which may have moved by the
        // time the entry is chosen.
        connect(action, &QAction::triggered, this, [this, entry, id] { perform(entry, id); });
    }
    menu->popup(globalPosition);
}

// ---- dragging and dropping ----

void FenceGridView::startItemDrag(int row) {
    const FenceItem item = model_->item(row);
    auto* drag = new QDrag(this);
    drag->setMimeData(
        FenceDrag::makeItemMimeData({fenceID_, item.id}, store_->resolvedURL(item), model_->name(row)));
    // The cell itself, as it is drawn, follows the pointer.
    const QRect cell = visualRect(model_->index(row));
    const double scale = std::max(1.0, devicePixelRatioF());
    // Sized in device pixels: a 90×100 cell at ratio 2 gives 180×200, with the ratio set so it
    // draws at 90×100.
    QPixmap picture(cell.size() * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // Painted at the origin with no selected or hover state.
        option.rect = QRect(QPoint(0, 0), cell.size());
        delegate_->paint(&painter, option, model_->index(row));
    }
    drag->setPixmap(picture);
    // The cursor in view coordinates, minus the viewport's offset and the cell's top-left, gives
    // the grab point inside the cell, so the picture keeps its place under the pointer.
    drag->setHotSpot(mapFromGlobal(QCursor::pos()) - viewport()->pos() - cell.topLeft());
    // exec blocks until the drag ends.
    drag->exec(Qt::MoveAction | Qt::CopyAction);
}

void FenceGridView::dragEnterEvent(QDragEnterEvent* event) {
    drops_->enter(*event);
}

void FenceGridView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class scrolls a long grid while the drag nears its edges; what is taken is ours.
    QAbstractItemView::dragMoveEvent(event);
    drops_->move(*event);
}

void FenceGridView::dragLeaveEvent(QDragLeaveEvent* event) {
    // Calls the base class first so it can stop any scrolling begun during the drag.
    QAbstractItemView::dragLeaveEvent(event);  // ends scrolling along
    drops_->leave();
}

void FenceGridView::dropEvent(QDropEvent* event) {
    // The base dropEvent is not called, so its drag auto-scroll and state are ended here.
    stopAutoScroll();
    setState(NoState);
    const QModelIndex index = indexAt(event->position().toPoint());
    // The item under the pointer is passed as the drop target; empty space passes none.
    drops_->drop(*event, index.isValid() ? std::optional(model_->item(index.row()).id) : std::nullopt);
}

}  // namespace zandle
