#include "Zandle/Tray/TrayMenuModel.h"

#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/LayoutSnapshot.h"

namespace zandle {
namespace {

TrayMenuEntry action(std::string title, StatusCommand command, std::string shortcut = {},
                       TrayMenuTag tag = TrayMenuTag::none) {
    TrayMenuEntry e;
    e.title = std::move(title);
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
    std::vector<TrayMenuEntry> entries{action("保存当前布局", StatusCommand::saveSnapshot)};
    if (snapshots.empty()) return entries;
    entries.push_back(separator());
    for (const LayoutSnapshot& snapshot : snapshots) {
        TrayMenuEntry e = action(snapshot.name, StatusCommand::restoreSnapshot);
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
            entry.title = state.fencesHidden ? "显示所有围栏" : "隐藏所有围栏";
            return;
        case TrayMenuTag::desktopIcons:
            entry.title = state.desktopIconsHidden ? "恢复桌面真实图标" : "隐藏桌面真实图标";
            entry.checked = state.desktopIconsHidden;
            return;
        case TrayMenuTag::cleanDesktop:
            entry.title = state.cleanModeActive ? "退出清爽桌面" : "清爽桌面";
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
    snapshots.title = "布局快照";
    snapshots.tag = TrayMenuTag::snapshots;

    std::vector<TrayMenuEntry> menu{
        action("新建空围栏", StatusCommand::newFence, "Ctrl+N"),
        action("框选新建围栏", StatusCommand::drawFence, "Ctrl+Alt+N"),
        action("新建文件夹门户…", StatusCommand::newPortal, "Ctrl+P"),
        separator(),
        action("清爽桌面", StatusCommand::toggleClean, "Ctrl+Alt+F", TrayMenuTag::cleanDesktop),
        action("隐藏所有围栏", StatusCommand::toggleFences, "Ctrl+Alt+H", TrayMenuTag::fences),
        action("隐藏桌面真实图标", StatusCommand::toggleDesktopIcons, {}, TrayMenuTag::desktopIcons),
        std::move(snapshots),
        separator(),
        action("设置…", StatusCommand::openSettings, "Ctrl+,"),
        action("关于 Zandle", StatusCommand::about),
        separator(),
        action("退出 Zandle", StatusCommand::quit, "Ctrl+Q"),
    };
    for (TrayMenuEntry& entry : menu) refreshStatusEntry(entry, state);
    return menu;
}

}  // namespace zandle
