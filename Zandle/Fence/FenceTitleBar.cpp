/*
 * Provides a fence's title bar: a drag handle that shows the title and holds the roll-up and menu
 * buttons, and that edits the title in place. render repaints the bar from a Fence record.
 * Renaming runs startRename, then commitRename on Return or cancelRename on Escape, and both end
 * in endRename. During a rename the panel is allowed the keyboard and takes it; afterwards it
 * gives the keyboard back. The edit field is created only when it is first needed and then stays
 * hidden until the next rename. Menu requests are passed out as screen positions through
 * onMenuRequested.
 */
#include "Zandle/Fence/FenceTitleBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceTexts.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "Zandle/Widgets/ElidedLabel.h"
#include "Zandle/Widgets/SymbolIcons.h"
#include "ZandleCore/Layout/GridLayout.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

// The colour of the menu and roll-up icons.
const QColor chromeWhite = QColor::fromRgbF(1, 1, 1, 0.85f);

// The label and the edit field share this font, so the text keeps its size when the field replaces
// the title.
QFont titleFont() {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

FenceTitleBar::FenceTitleBar(FenceWindowController& controller, QWidget* parent)
    : WindowDragHandle(parent), controller_(controller) {
    setFixedHeight(int(GridLayout::titleBarHeight));
    // A double-click on the bar rolls the fence up or down, as the roll button does.
    onDoubleClick = [this] { controller_.toggleCollapsed(); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The context-menu position arrives in widget coordinates and is turned into a screen
        // position.
        if (onMenuRequested) onMenuRequested(mapToGlobal(at));
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);

    // Elided, so that a long title never widens the fence (and its stored frame with it).
    title_ = new ElidedLabel(this);
    title_->setFont(titleFont());
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(titlePalette);
    // Mouse presses pass through the label to the title bar, so dragging works on the title too.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setShadow(Shadow{QColor::fromRgbF(0, 0, 0, 0.45f), 1, {0, 0.5}});
    row->addWidget(title_, 0, Qt::AlignVCenter);

    row->addSpacing(4);
    // The stretch pushes the two buttons to the right end of the row.
    row->addStretch(1);

    rollButton_ = new ChromeButton(this);
    connect(rollButton_, &QToolButton::clicked, this, [this] { controller_.toggleCollapsed(); });
    row->addWidget(rollButton_, 0, Qt::AlignVCenter);

    menuButton_ = new ChromeButton(this);
    menuButton_->setIcon(symbolIcon(Symbol::menu, chromeWhite, 12));
    menuButton_->setToolTip(tr("Fence options"));
    connect(menuButton_, &QToolButton::clicked, this, [this] {
        // The menu opens at the button's bottom-left corner.
        if (onMenuRequested) onMenuRequested(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
    });
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
}

void FenceTitleBar::render(const Fence& fence) {
    title_->setText(QString::fromStdString(fence.title));
    // Rendering keeps whatever rename state is current: a store change during a rename leaves the
    // field showing.
    showRenaming();
    rollButton_->setIcon(symbolIcon(fence.collapsed ? Symbol::rollDown : Symbol::rollUp, chromeWhite, 12));
    rollButton_->setToolTip(fence.collapsed ? tr("Roll down the fence") : tr("Roll up the fence"));
}

// The title, or the field in its place while renaming.
void FenceTitleBar::showRenaming() {
    showIf(*title_, !isRenaming_);
    if (titleField_) showIf(*titleField_, isRenaming_);
}

QString FenceTitleBar::draftTitle() const {
    // Before the first rename there is no field, and the draft is empty.
    return titleField_ ? titleField_->text() : QString();
}
void FenceTitleBar::setDraftTitle(const QString& text) {
    ensureTitleField().setText(text);
}

// Made on the first rename: most fences are never renamed, and the field is the one widget of the
// title bar that needs a style sheet of its own.
QLineEdit& FenceTitleBar::ensureTitleField() {
    if (titleField_) return *titleField_;
    titleField_ = new QLineEdit(this);
    titleField_->setFont(titleFont());
    titleField_->setFrame(false);
    titleField_->setPlaceholderText(tr("Fence name"));
    titleField_->setMaximumWidth(160);
    titleField_->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background: rgba(0,0,0,0.25); border-radius: 4px; padding: 1px 4px; }"));
    titleField_->hide();
    // The filter catches Escape; see eventFilter.
    titleField_->installEventFilter(this);
    connect(titleField_, &QLineEdit::returnPressed, this, [this] { commitRename(); });
    // Where the title is: first in the row.
    static_cast<QHBoxLayout*>(layout())->insertWidget(1, titleField_, 0, Qt::AlignVCenter);
    return *titleField_;
}

void FenceTitleBar::startRename() {
    // A copy of the record; if the fence is gone, the rename does not start.
    const std::optional<Fence> fence = controller_.store().fence(controller_.fenceID());
    if (!fence) return;
    ensureTitleField().setText(QString::fromStdString(fence->title));
    isRenaming_ = true;
    showRenaming();
    // Allowing the keyboard must come first, because takeKeyboard does nothing while the panel
    // does not accept it.
    controller_.panel().setAcceptsKeyboard(true);
    controller_.panel().takeKeyboard();
    titleField_->setFocus(Qt::OtherFocusReason);
    titleField_->selectAll();
}

void FenceTitleBar::commitRename() {
    if (!isRenaming_) return;
    // A blank or whitespace-only draft changes nothing in the store, but the rename still ends.
    if (const auto title = committedTitle(draftTitle().toStdString()))
        controller_.store().updateFence(controller_.fenceID(), [&](Fence& f) { f.title = *title; });
    endRename();
}

void FenceTitleBar::cancelRename() {
    if (!isRenaming_) return;
    endRename();
}

void FenceTitleBar::endRename() {
    isRenaming_ = false;
    // The keyboard is disallowed again before it is handed back to the window that had it before.
    controller_.panel().setAcceptsKeyboard(false);
    controller_.panel().returnKeyboard();
    showRenaming();
}

// Escape cancels; nothing else (a click elsewhere, a lost focus) ends renaming.
bool FenceTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelRename();
        // The key is consumed, so the field never sees the Escape.
        return true;
    }
    return WindowDragHandle::eventFilter(watched, event);
}

}  // namespace zandle
