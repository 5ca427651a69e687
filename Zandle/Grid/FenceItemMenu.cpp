/*
 * Builds the context menu of one fence item as plain entries. Labels are translated under the
 * ItemMenu context and stored as std::string. After Open, Show in File Manager and a separator,
 * the state picks the ending entries.
 */
#include "Zandle/Grid/FenceItemMenu.h"

#include <QCoreApplication>

namespace zandle {
namespace {

// The menu's own words, in the language the application speaks.
class ItemMenu {
    Q_DECLARE_TR_FUNCTIONS(ItemMenu)
};

ItemMenuEntry entry(const QString& label, ItemCommand command, bool destructive = false) {
    return {false, label.toStdString(), command, destructive};
}

}  // namespace

std::vector<ItemMenuEntry> buildItemMenu(const ItemMenuState& state) {
    std::vector<ItemMenuEntry> menu{
        entry(ItemMenu::tr("Open"), ItemCommand::open),
        entry(ItemMenu::tr("Show in File Manager"), ItemCommand::reveal),
        {true, "", ItemCommand::none, false},
    };
    const ItemMenuEntry trash = entry(ItemMenu::tr("Move to Trash"), ItemCommand::moveToTrash, true);
    if (state.isManaged) {
        menu.push_back(entry(ItemMenu::tr("Move to Desktop"), ItemCommand::moveToDesktop));
        if (state.canTrash) menu.push_back(trash);
    } else if (state.isPortal && state.canTrash) {
        menu.push_back(trash);
    } else {
        menu.push_back(entry(ItemMenu::tr("Remove from Fence"), ItemCommand::removeFromFence, true));
    }
    return menu;
}

}  // namespace zandle
