#include "Zandle/Fence/FenceView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "Platform/Windows/Screens.h"
#include "Zandle/Fence/ApplicationActions.h"
#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceTexts.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "Zandle/Fence/PanelChrome.h"
#include "Zandle/Grid/EmptyFenceArea.h"
#include "Zandle/Grid/FenceGridView.h"
#include "Zandle/Prompts.h"
#include "Zandle/Widgets/ElidedLabel.h"
#include "Zandle/Widgets/SymbolIcons.h"
#include "ZandleCore/Layout/GridLayout.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

constexpr int gripSize = 22;
const QColor chromeWhite = QColor::fromRgbF(1, 1, 1, 0.85f);

QFont titleFont() {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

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

// Shows or hides `widget` only when that changes anything. A child that was never hidden shows
// with its window anyway, and asking it to show lays out its window's widgets there and then.
void showIf(QWidget& widget, bool shown) {
    if (widget.isHidden() == shown) widget.setVisible(shown);
}

}  // namespace

FenceView::FenceView(Uuid fenceID, FenceWindowController& controller, FenceWindowServices services,
                     QWidget* parent)
    : QWidget(parent), fenceID_(fenceID), controller_(controller), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTitleBar();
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

void FenceView::buildTitleBar() {
    titleBar_ = new WindowDragHandle(this);
    titleBar_->setFixedHeight(int(GridLayout::titleBarHeight));
    titleBar_->onDoubleClick = [this] { controller_.toggleCollapsed(); };
    titleBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(titleBar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popUpMenu(titleBar_->mapToGlobal(at)); });

    auto* row = new QHBoxLayout(titleBar_);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);

    // Elided, so that a long title never widens the fence (and its stored frame with it).
    title_ = new ElidedLabel(titleBar_);
    title_->setFont(titleFont());
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(titlePalette);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setShadow(Shadow{QColor::fromRgbF(0, 0, 0, 0.45f), 1, {0, 0.5}});
    row->addWidget(title_, 0, Qt::AlignVCenter);

    row->addSpacing(4);
    row->addStretch(1);

    rollButton_ = new ChromeButton(titleBar_);
    connect(rollButton_, &QToolButton::clicked, this, [this] { controller_.toggleCollapsed(); });
    row->addWidget(rollButton_, 0, Qt::AlignVCenter);

    menuButton_ = new ChromeButton(titleBar_);
    menuButton_->setIcon(symbolIcon(Symbol::menu, chromeWhite, 12));
    menuButton_->setToolTip(QStringLiteral("围栏选项"));
    connect(menuButton_, &QToolButton::clicked, this,
            [this] { popUpMenu(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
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
    title_->setText(QString::fromStdString(fence->title));
    showIf(*title_, !isRenaming_);
    if (titleField_) showIf(*titleField_, isRenaming_);
    rollButton_->setIcon(symbolIcon(fence->collapsed ? Symbol::rollDown : Symbol::rollUp, chromeWhite, 12));
    rollButton_->setToolTip(fence->collapsed ? QStringLiteral("展开围栏") : QStringLiteral("卷起围栏"));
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

// ---- renaming ----

QString FenceView::draftTitle() const {
    return titleField_ ? titleField_->text() : QString();
}
void FenceView::setDraftTitle(const QString& text) {
    ensureTitleField().setText(text);
}

// Made on the first rename: most fences are never renamed, and the field is the one widget of the
// title bar that needs a style sheet of its own.
QLineEdit& FenceView::ensureTitleField() {
    if (titleField_) return *titleField_;
    titleField_ = new QLineEdit(titleBar_);
    titleField_->setFont(titleFont());
    titleField_->setFrame(false);
    titleField_->setPlaceholderText(QStringLiteral("围栏名称"));
    titleField_->setMaximumWidth(160);
    titleField_->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background: rgba(0,0,0,0.25); border-radius: 4px; padding: 1px 4px; }"));
    titleField_->hide();
    titleField_->installEventFilter(this);
    connect(titleField_, &QLineEdit::returnPressed, this, [this] { commitRename(); });
    // Where the title is: first in the row.
    static_cast<QHBoxLayout*>(titleBar_->layout())->insertWidget(1, titleField_, 0, Qt::AlignVCenter);
    return *titleField_;
}

void FenceView::startRename() {
    const std::optional<Fence> fence = services_.store->fence(fenceID_);
    if (!fence) return;
    ensureTitleField().setText(QString::fromStdString(fence->title));
    isRenaming_ = true;
    render();
    controller_.panel().setAcceptsKeyboard(true);
    controller_.panel().takeKeyboard();
    titleField_->setFocus(Qt::OtherFocusReason);
    titleField_->selectAll();
}

void FenceView::commitRename() {
    if (!isRenaming_) return;
    if (const auto title = committedTitle(draftTitle().toStdString()))
        services_.store->updateFence(fenceID_, [&](Fence& f) { f.title = *title; });
    endRename();
}

void FenceView::cancelRename() {
    if (!isRenaming_) return;
    endRename();
}

void FenceView::endRename() {
    isRenaming_ = false;
    controller_.panel().setAcceptsKeyboard(false);
    controller_.panel().returnKeyboard();
    render();
}

// Escape cancels; nothing else (a click elsewhere, a lost focus) ends renaming.
bool FenceView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelRename();
        return true;
    }
    return QWidget::eventFilter(watched, event);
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
    const std::optional<Fence> fence = services_.store->fence(fenceID_);
    if (!fence) return;
    FenceStore& store = *services_.store;
    const Uuid id = fenceID_;
    switch (entry.command) {
        case FenceCommand::none:
            return;
        case FenceCommand::rename:
            startRename();
            return;
        case FenceCommand::toggleCollapsed:
            controller_.toggleCollapsed();
            return;
        case FenceCommand::setIconSize:
            store.updateFence(id, [&](Fence& f) { f.iconSize = std::get<double>(entry.value); });
            return;
        case FenceCommand::setSortOrder:
            store.updateFence(id, [&](Fence& f) { f.sortOrder = std::get<FenceSortOrder>(entry.value); });
            return;
        case FenceCommand::setTint:
            store.updateFence(id, [&](Fence& f) { f.tint = std::get<FenceTint>(entry.value); });
            return;
        case FenceCommand::setCornerRadius:
            store.updateAppearance(id, std::nullopt, std::get<double>(entry.value), std::nullopt);
            return;
        case FenceCommand::setOpacity:
            store.updateAppearance(id, std::get<double>(entry.value), std::nullopt, std::nullopt);
            return;
        case FenceCommand::toggleClearGlass:
            store.updateAppearance(id, std::nullopt, std::nullopt, !fence->clearGlass);
            return;
        case FenceCommand::openSettings:
            services_.application.openSettings();
            return;
        case FenceCommand::makePortal:
            services_.application.makePortal(id);
            return;
        case FenceCommand::convertToCollection:
            convertToCollection(*fence);
            return;
        case FenceCommand::deleteFence:
            confirmDelete();
            return;
    }
}

// The folder's files stay where they are; the fence now lists them as its own items.
void FenceView::convertToCollection(const Fence& fence) {
    FenceStore& store = *services_.store;
    std::vector<FenceItem> items = store.visibleItems(fence);
    store.updateFence(fenceID_, [&](Fence& f) { f.source = FenceSource::items(std::move(items)); });
    store.watchStorage(fenceID_);
}

void FenceView::confirmDelete() {
    const std::optional<Fence> fence = services_.store->fence(fenceID_);
    if (!fence) return;
    FenceStore& store = *services_.store;
    std::size_t managed = 0;
    for (const FenceItem& item : store.visibleItems(*fence))
        if (store.isManagedItem(item, fenceID_)) ++managed;
    if (managed == 0) {
        store.removeFence(fenceID_);
        return;
    }
    const DeleteAlertText text = deleteAlertText(fence->title, managed);
    const Uuid id = fenceID_;
    // The store outlives this view, which may be gone once the alert's loop has run.
    std::shared_ptr<FenceStore> keep = services_.store;
    switch (services_.prompts.askDelete(text.message, text.informative)) {
        case Prompts::DeleteChoice::moveFilesToDesktop:
            keep->removeFence(id);
            break;
        case Prompts::DeleteChoice::keepFiles:
            keep->removeFenceKeepingFiles(id);
            break;
        case Prompts::DeleteChoice::cancel:
            break;
    }
}

}  // namespace zandle
