#include "Zandle/Grid/FenceItemMenu.h"

namespace zandle {

std::vector<ItemMenuEntry> buildItemMenu(const ItemMenuState& state) {
    std::vector<ItemMenuEntry> menu{
        {false, "打开", ItemCommand::open, false},
        {false, "在访达中显示", ItemCommand::reveal, false},
        {true, "", ItemCommand::none, false},
    };
    const ItemMenuEntry trash{false, "移到废纸篓", ItemCommand::moveToTrash, true};
    if (state.isManaged) {
        menu.push_back({false, "移到桌面", ItemCommand::moveToDesktop, false});
        if (state.canTrash) menu.push_back(trash);
    } else if (state.isPortal && state.canTrash) {
        menu.push_back(trash);
    } else {
        menu.push_back({false, "从围栏移除", ItemCommand::removeFromFence, true});
    }
    return menu;
}

}  // namespace zandle
