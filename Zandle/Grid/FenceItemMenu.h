#pragma once

#include <string>
#include <vector>

namespace zandle {

// What an item menu entry does when chosen.
enum class ItemCommand { none, open, reveal, moveToDesktop, moveToTrash, removeFromFence };

struct ItemMenuEntry {
    bool separator = false;
    std::string label;
    ItemCommand command = ItemCommand::none;
    bool destructive = false;
    bool operator==(const ItemMenuEntry&) const = default;
};

// What the item menu depends on.
struct ItemMenuState {
    bool isManaged = false;  // the file lies in the fence's storage folder
    bool isPortal = false;   // the fence mirrors a folder
    bool canTrash = false;   // the item's file can be located
};

// The context menu of one item: open, reveal, then one ending. A stored file goes back to the
// desktop (or to the Trash); a portal's file goes to the Trash; anything else is only taken out of
// the fence, never trashed from here.
std::vector<ItemMenuEntry> buildItemMenu(const ItemMenuState& state);

}  // namespace zandle
