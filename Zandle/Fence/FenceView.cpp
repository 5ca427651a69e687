#include "Zandle/Fence/FenceView.h"

#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "Zandle/Fence/ApplicationActions.h"
#include "Zandle/Fence/FenceMenuCommands.h"
#include "Zandle/Fence/FenceTitleBar.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "Zandle/Fence/PanelChrome.h"
#include "Zandle/Grid/EmptyFenceArea.h"
#include "Zandle/Grid/FenceGridView.h"
#include "ZandleCore/Layout/GridLayout.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

constexpr int gripSize = 22;

void fillMenu(QMenu& menu, const std::vector<FenceMenuEntry>& entries, FenceView& view) {
    for (const FenceMenuEntry& entry : entries) {
        switch (entry.kind) {
            case FenceMenuEntry::Kind::separator:
                menu.addSeparator();
                break;
            case FenceMenuEntry::Kind::submenu:
                fillMenu(*menu.addMenu(QString::fromStdString(entry.label)), entry.children, view);
                break;
            case FenceMenuEntry::Kind::action: {
                QAction* action = menu.addAction(QString::fromStdString(entry.label));
                if (entry.checked) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                if (entry.destructive) {
                    QFont font = action->font();
                    font.setBold(true);
                    action->setFont(font);
                }
                QObject::connect(action, &QAction::triggered, &view, [&view, entry] { view.perform(entry); });
                break;
            }
        }
    }
}

}  // namespace

FenceView::FenceView(Uuid fenceID, FenceWindowController& controller, FenceWindowServices services,
                     QWidget* parent)
    : QWidget(parent), fenceID_(fenceID), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_ = new FenceTitleBar(controller, this);
    titleBar_->onMenuRequested = [this](const QPoint& at) { popUpMenu(at); };
    column->addWidget(titleBar_);
    // An empty collection shows a light stand-in for the grid until its first item arrives.
    if (needsGrid()) {
        makeGrid();
    } else {
        emptyArea_ = new EmptyFenceArea(fenceID_, services_.store, this);
        emptyArea_->onDropHighlight = [this](bool on) { setDropHighlight(on); };
    }
    column->addWidget(&contentArea(), 1);
    column->setAlignment(Qt::AlignTop);

    grip_ = new ResizeGripHandle(services_.screens, this);
    grip_->minimumFenceSize = {GridLayout::minFenceWidth, GridLayout::minFenceHeight};
    grip_->raise();

    // Only this fence's changes reach the view, and only those of what the title bar shows
    // redraw it (a move or a new item does not).
    subscription_ = services_.store->observeFence(fenceID_, [this](FenceChange change) {
        if (change != FenceChange::record) return;
        if (emptyArea_ && needsGrid()) makeGrid();
        if (shownLook() != rendered_) render();
    });
    render();
}

FenceView::~FenceView() = default;

QWidget& FenceView::contentArea() const {
    if (gridArea_) return *gridArea_;
    return *emptyArea_;
}

bool FenceView::needsGrid() const {
    const Fence* fence = services_.store->findFence(fenceID_);
    if (!fence) return false;
    const std::vector<FenceItem>* items = fence->source.itemList();
    return !items || !items->empty();
}

// Once made, the grid stays: a fence emptied again keeps it. Made in place of the light area, it
// takes that area's slot below the title bar.
void FenceView::makeGrid() {
    gridArea_ = new FenceGridView(fenceID_, services_.store, services_.fileActions, this);
    gridArea_->onDropHighlight = [this](bool on) { setDropHighlight(on); };
    if (!emptyArea_) return;
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int slot = column->indexOf(emptyArea_);
    column->removeWidget(emptyArea_);
    column->insertWidget(slot, gridArea_, 1);
    gridArea_->setGeometry(emptyArea_->geometry());
    const Fence* fence = services_.store->findFence(fenceID_);
    gridArea_->setVisible(fence && !fence->collapsed);
    // The change may come from a drop on the area itself, which is still in its drop handler.
    emptyArea_->hide();
    emptyArea_->deleteLater();
    emptyArea_ = nullptr;
    setDropHighlight(false);  // a drag still hovering lights the grid up again as it moves
    grip_->raise();           // a new child lies above the older ones
}

FenceView::Look FenceView::shownLook() const {
    const Fence* fence = services_.store->findFence(fenceID_);
    if (!fence) return {};
    return {true, fence->title, fence->collapsed, fence->cornerRadius};
}

void FenceView::render() {
    rendered_ = shownLook();
    const Fence* fence = services_.store->findFence(fenceID_);
    showIf(*titleBar_, fence != nullptr);
    if (!fence) {
        contentArea().hide();
        grip_->hide();
        return;
    }
    titleBar_->render(*fence);
    if (fence->cornerRadius != gripCornerRadius_) {
        gripCornerRadius_ = fence->cornerRadius;
        placeGrip();
    }
    showIf(contentArea(), !fence->collapsed);
    showIf(*grip_, !fence->collapsed);
    update();
}

void FenceView::resizeEvent(QResizeEvent*) {
    placeGrip();
}

void FenceView::placeGrip() {
    const int inset = resizeGripInset(gripCornerRadius_);
    grip_->move(width() - gripSize - inset, height() - gripSize - inset);
    grip_->raise();
}

// The outline shown while a drag hovers over the grid: always radius 18, whatever the fence's.
void FenceView::paintEvent(QPaintEvent*) {
    if (!dropHighlight_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.85f), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 18, 18);
}

void FenceView::setDropHighlight(bool on) {
    if (dropHighlight_ == on) return;
    dropHighlight_ = on;
    update();
}

// ---- the fence menu ----

QMenu* FenceView::makeFenceMenu() {
    const std::optional<Fence> fence = services_.store->fence(fenceID_);
    if (!fence) return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu, buildFenceMenu(*fence, services_.store->document().settings), *this);
    // Without a tray the application's own menu is reached from here.
    if (QMenu* applicationMenu = services_.application.menuWithoutTray()) {
        menu->addSeparator();
        menu->addMenu(applicationMenu);
    }
    return menu;
}

// Opened without a nested event loop, so that an entry that removes this fence (and with it
// this view) never returns into a deleted widget.
void FenceView::popUpMenu(const QPoint& globalPosition) {
    if (QMenu* menu = makeFenceMenu()) menu->popup(globalPosition);
}

void FenceView::perform(const FenceMenuEntry& entry) {
    switch (performFenceCommand(*services_.store, fenceID_, entry)) {
        case FenceMenuFollowUp::none:
            return;
        case FenceMenuFollowUp::rename:
            titleBar_->startRename();
            return;
        case FenceMenuFollowUp::openSettings:
            services_.application.openSettings();
            return;
        case FenceMenuFollowUp::makePortal: {
            const Uuid id = fenceID_;  // the chooser's loop may outlive this view
            services_.application.makePortal(id);
            return;
        }
        case FenceMenuFollowUp::confirmDelete:
            deleteFenceAsking(services_.store, services_.prompts, fenceID_);
            return;
    }
}

}  // namespace zandle
