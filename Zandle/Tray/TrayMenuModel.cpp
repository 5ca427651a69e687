#include "Zandle/Tray/TrayMenuModel.h"

#include <QCoreApplication>

#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/LayoutSnapshot.h"

namespace zandle {
namespace {

// The menu's own words, in the language the application speaks.
class TrayMenu {
    Q_DECLARE_TR_FUNCTIONS(TrayMenu)
};

TrayMenuEntry action(const QString& title, StatusCommand command, std::string shortcut = {},
                     TrayMenuTag tag = TrayMenuTag::none) {
    TrayMenuEntry e;
    e.title = title.toStdString();
    e.command = command;
    e.shortcut = std::move(shortcut);
    e.tag = tag;
    return e;
}

TrayMenuEntry separator() {
    TrayMenuEntry e;
    e.kind = TrayMenuEntry::Kind::separator;
    return e;
}

}  // namespace

TrayMenuState statusMenuState(const AppSettings& settings, bool desktopIconsHidden) {
    TrayMenuState state;
    state.fencesHidden = settings.fencesHidden;
    state.desktopIconsHidden = desktopIconsHidden;
    state.cleanModeActive = settings.cleanModeActive;
    state.snapshots = settings.layoutSnapshots;
    return state;
}

std::vector<TrayMenuEntry> buildSnapshotMenu(const std::vector<LayoutSnapshot>& snapshots) {
    std::vector<TrayMenuEntry> entries{
        action(TrayMenu::tr("Save Current Layout"), StatusCommand::saveSnapshot)};
    if (snapshots.empty()) return entries;
    entries.push_back(separator());
    for (const LayoutSnapshot& snapshot : snapshots) {
        TrayMenuEntry e = action(QString::fromStdString(snapshot.name), StatusCommand::restoreSnapshot);
        e.snapshotID = snapshot.id;
        entries.push_back(std::move(e));
    }
    return entries;
}

void refreshStatusEntry(TrayMenuEntry& entry, const TrayMenuState& state) {
    switch (entry.tag) {
        case TrayMenuTag::none:
            return;
        case TrayMenuTag::fences:  // its check mark is never set
            entry.title =
                (state.fencesHidden ? TrayMenu::tr("Show All Fences") : TrayMenu::tr("Hide All Fences"))
                    .toStdString();
            return;
        case TrayMenuTag::desktopIcons:
            entry.title = (state.desktopIconsHidden ? TrayMenu::tr("Restore Desktop Icons")
                                                    : TrayMenu::tr("Hide Desktop Icons"))
                              .toStdString();
            entry.checked = state.desktopIconsHidden;
            return;
        case TrayMenuTag::cleanDesktop:
            entry.title =
                (state.cleanModeActive ? TrayMenu::tr("Exit Clean Desktop") : TrayMenu::tr("Clean Desktop"))
                    .toStdString();
            entry.checked = state.cleanModeActive;
            return;
        case TrayMenuTag::snapshots:
            entry.children = buildSnapshotMenu(state.snapshots);
            return;
    }
}

std::vector<TrayMenuEntry> buildTrayMenu(const TrayMenuState& state) {
    TrayMenuEntry snapshots;
    snapshots.kind = TrayMenuEntry::Kind::submenu;
    snapshots.title = TrayMenu::tr("Layout Snapshots").toStdString();
    snapshots.tag = TrayMenuTag::snapshots;

    // Keys are shown for the global hot keys only: the menu's own shortcuts would do nothing, as no
    // Zandle window has the keyboard.
    std::vector<TrayMenuEntry> menu{
        action(TrayMenu::tr("New Empty Fence"), StatusCommand::newFence),
        action(TrayMenu::tr("Draw New Fence"), StatusCommand::drawFence, "Ctrl+Alt+N"),
        action(TrayMenu::tr("New Folder Portal…"), StatusCommand::newPortal),
        separator(),
        // Titled by refreshStatusEntry, as they follow the state.
        action({}, StatusCommand::toggleClean, "Ctrl+Alt+F", TrayMenuTag::cleanDesktop),
        action({}, StatusCommand::toggleFences, "Ctrl+Alt+H", TrayMenuTag::fences),
        action({}, StatusCommand::toggleDesktopIcons, {}, TrayMenuTag::desktopIcons),
        std::move(snapshots),
        separator(),
        action(TrayMenu::tr("Settings…"), StatusCommand::openSettings),
        action(TrayMenu::tr("About Zandle"), StatusCommand::about),
        separator(),
        action(TrayMenu::tr("Quit Zandle"), StatusCommand::quit),
    };
    for (TrayMenuEntry& entry : menu) refreshStatusEntry(entry, state);
    return menu;
}

}  // namespace zandle
