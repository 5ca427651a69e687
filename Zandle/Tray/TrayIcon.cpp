#include "Zandle/Tray/TrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <optional>

#include "Zandle/Settings/NewSnapshotName.h"
#include "Zandle/Widgets/BundledIcons.h"

#include "ZandleCore/Desktop/DesktopIcons.h"
#include "ZandleCore/Runtime/Diagnostics.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

// One icon for the tray and the menu; its pictures are read when it is first shown, so without
// a tray (and before the menu first opens as a submenu) none is decoded.
std::optional<QIcon> sharedTrayIcon;

const QIcon& trayIcon() {
    if (!sharedTrayIcon) {
        QStringList files;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            files << QStringLiteral(":/icons/zandle-%1.png").arg(size);
        sharedTrayIcon.emplace(bundledIcon(files));
        qAddPostRoutine([] { sharedTrayIcon.reset(); });  // pictures must not outlive the application
    }
    return *sharedTrayIcon;
}

void callIfSet(const std::function<void()>& callback) {
    if (callback) callback();
}

}  // namespace

TrayIcon::TrayIcon(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons)
    : store_(std::move(store)), desktopIcons_(desktopIcons) {
    buildMenu();
    showTrayIcon();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::hasTray() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::showTrayIcon() {
    if (!hasTray()) diagnose("no system tray; the menu is in every fence's menu");
    // Made in every case: a tray that starts later still gets the icon.
    tray_ = new QSystemTrayIcon(trayIcon(), this);
    tray_->setToolTip(QStringLiteral("Zandle"));
    tray_->setContextMenu(menu_.get());
    // A left click opens the same menu as a right click.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
    });
    tray_->show();
}

TrayMenuState TrayIcon::currentState() const {
    return statusMenuState(store_->document().settings, desktopIcons_.areDesktopIconsHidden());
}

void TrayIcon::buildMenu() {
    menu_ = std::make_unique<QMenu>();
    menu_->setTitle(QStringLiteral("Zandle"));
    menu_->setIcon(trayIcon());
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { callIfSet(onMenuWillOpen); });
    fill(*menu_, buildTrayMenu(currentState()));
}

void TrayIcon::apply(QAction& action, const TrayMenuEntry& entry) {
    action.setText(QString::fromStdString(entry.title));
    // Only entries that show a check mark are checkable, so the others draw no empty box.
    action.setCheckable(entry.checked);
    action.setChecked(entry.checked);
}

void TrayIcon::fill(QMenu& menu, const std::vector<TrayMenuEntry>& entries) {
    for (const TrayMenuEntry& entry : entries) {
        switch (entry.kind) {
            case TrayMenuEntry::Kind::separator:
                menu.addSeparator();
                break;
            case TrayMenuEntry::Kind::submenu: {
                QMenu* submenu = menu.addMenu(QString::fromStdString(entry.title));
                fill(*submenu, entry.children);
                if (entry.tag != TrayMenuTag::none) tagged_[entry.tag] = submenu->menuAction();
                break;
            }
            case TrayMenuEntry::Kind::action: {
                QAction* action = menu.addAction(QString());
                apply(*action, entry);
                if (!entry.shortcut.empty())
                    action->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
                if (entry.tag != TrayMenuTag::none) tagged_[entry.tag] = action;
                // Titles change with every refresh; what the entry does does not.
                const StatusCommand command = entry.command;
                const std::optional<Uuid> snapshotID = entry.snapshotID;
                connect(action, &QAction::triggered, this, [this, command, snapshotID] {
                    TrayMenuEntry chosen;
                    chosen.command = command;
                    chosen.snapshotID = snapshotID;
                    perform(chosen);
                });
                break;
            }
        }
    }
}

void TrayIcon::rebuildSnapshotMenu(QMenu& submenu, const TrayMenuState& state) {
    submenu.clear();  // deletes the actions it owns
    fill(submenu, buildSnapshotMenu(state.snapshots));
}

void TrayIcon::refreshMenu() {
    if (!menu_) return;
    const TrayMenuState state = currentState();
    for (const auto& [tag, action] : tagged_) {
        TrayMenuEntry entry;
        entry.tag = tag;
        refreshStatusEntry(entry, state);
        if (tag == TrayMenuTag::snapshots) {
            if (QMenu* submenu = action->menu()) rebuildSnapshotMenu(*submenu, state);
            continue;
        }
        apply(*action, entry);
    }
}

void TrayIcon::perform(const TrayMenuEntry& entry) {
    switch (entry.command) {
        case StatusCommand::none:
            return;
        case StatusCommand::newFence:
            return callIfSet(onNewFence);
        case StatusCommand::drawFence:
            return callIfSet(onDrawFence);
        case StatusCommand::newPortal:
            return callIfSet(onNewPortalFence);
        case StatusCommand::toggleClean:
            return callIfSet(onToggleClean);
        case StatusCommand::toggleFences:
            return callIfSet(onToggleFences);
        case StatusCommand::toggleDesktopIcons:
            return callIfSet(onToggleDesktopIcons);
        case StatusCommand::openSettings:
            return callIfSet(onOpenSettings);
        case StatusCommand::about:
            return callIfSet(onAbout);
        case StatusCommand::saveSnapshot:
            store_->saveLayoutSnapshot(newSnapshotName(std::chrono::system_clock::now()));
            return;
        case StatusCommand::restoreSnapshot:
            if (entry.snapshotID) store_->restoreLayoutSnapshot(*entry.snapshotID);
            return;
        case StatusCommand::quit:
            QCoreApplication::quit();  // the application's quit sequence runs on the way out
            return;
    }
}

}  // namespace zandle
