#include "Zandle/Tray/StatusMenuModel.h"

#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/LayoutSnapshot.h"

namespace zandle {
namespace {

StatusMenuEntry action(std::string title, StatusCommand command, std::string shortcut = {},
                       StatusMenuTag tag = StatusMenuTag::none) {
    StatusMenuEntry e;
    e.title = std::move(title);
    e.command = command;
    e.shortcut = std::move(shortcut);
    e.tag = tag;
    return e;
}

StatusMenuEntry separator() {
    StatusMenuEntry e;
    e.kind = StatusMenuEntry::Kind::separator;
    return e;
}

}  // namespace

StatusMenuState statusMenuState(const AppSettings& settings, bool desktopIconsHidden) {
    StatusMenuState state;
    state.fencesHidden = settings.fencesHidden;
    state.desktopIconsHidden = desktopIconsHidden;
    state.cleanModeActive = settings.cleanModeActive;
    state.snapshots = settings.layoutSnapshots;
    return state;
}

std::vector<StatusMenuEntry> buildSnapshotMenu(const std::vector<LayoutSnapshot>& snapshots) {
    std::vector<StatusMenuEntry> entries{action("保存当前布局", StatusCommand::saveSnapshot)};
    if (snapshots.empty()) return entries;
    entries.push_back(separator());
    for (const LayoutSnapshot& snapshot : snapshots) {
        StatusMenuEntry e = action(snapshot.name, StatusCommand::restoreSnapshot);
        e.snapshotID = snapshot.id;
        entries.push_back(std::move(e));
    }
    return entries;
}

void refreshStatusEntry(StatusMenuEntry& entry, const StatusMenuState& state) {
    switch (entry.tag) {
        case StatusMenuTag::none:
            return;
        case StatusMenuTag::fences:  // its check mark is never set
            entry.title = state.fencesHidden ? "显示所有围栏" : "隐藏所有围栏";
            return;
        case StatusMenuTag::desktopIcons:
            entry.title = state.desktopIconsHidden ? "恢复桌面真实图标" : "隐藏桌面真实图标";
            entry.checked = state.desktopIconsHidden;
            return;
        case StatusMenuTag::cleanDesktop:
            entry.title = state.cleanModeActive ? "退出清爽桌面" : "清爽桌面";
            entry.checked = state.cleanModeActive;
            return;
        case StatusMenuTag::snapshots:
            entry.children = buildSnapshotMenu(state.snapshots);
            return;
    }
}

std::vector<StatusMenuEntry> buildStatusMenu(const StatusMenuState& state) {
    StatusMenuEntry snapshots;
    snapshots.kind = StatusMenuEntry::Kind::submenu;
    snapshots.title = "布局快照";
    snapshots.tag = StatusMenuTag::snapshots;

    std::vector<StatusMenuEntry> menu{
        action("新建空围栏", StatusCommand::newFence, "Ctrl+N"),
        action("框选新建围栏", StatusCommand::drawFence, "Ctrl+Alt+N"),
        action("新建文件夹门户…", StatusCommand::newPortal, "Ctrl+P"),
        separator(),
        action("清爽桌面", StatusCommand::toggleClean, "Ctrl+Alt+F", StatusMenuTag::cleanDesktop),
        action("隐藏所有围栏", StatusCommand::toggleFences, "Ctrl+Alt+H", StatusMenuTag::fences),
        action("隐藏桌面真实图标", StatusCommand::toggleDesktopIcons, {}, StatusMenuTag::desktopIcons),
        std::move(snapshots),
        separator(),
        action("设置…", StatusCommand::openSettings, "Ctrl+,"),
        action("关于 Zandle", StatusCommand::about),
        separator(),
        action("退出 Zandle", StatusCommand::quit, "Ctrl+Q"),
    };
    for (StatusMenuEntry& entry : menu) refreshStatusEntry(entry, state);
    return menu;
}

}  // namespace zandle
