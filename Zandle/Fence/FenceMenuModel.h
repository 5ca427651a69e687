#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ZandleCore/Model/FenceSortOrder.h"
#include "ZandleCore/Model/FenceTint.h"

namespace zandle {

struct Fence;
struct AppSettings;

// What a fence menu entry does when chosen.
enum class FenceCommand {
    none,  // separators and submenus
    rename,
    toggleCollapsed,
    setIconSize,
    setSortOrder,
    setTint,
    setCornerRadius,
    setOpacity,
    toggleClearGlass,
    openSettings,
    makePortal,
    convertToCollection,
    deleteFence,
};

// One entry of the fence menu, independent of any toolkit.
struct FenceMenuEntry {
    enum class Kind { action, submenu, separator };
    Kind kind = Kind::action;
    std::string label;
    bool checked = false;
    bool destructive = false;
    FenceCommand command = FenceCommand::none;
    std::variant<std::monostate, double, FenceSortOrder, FenceTint> value;
    std::vector<FenceMenuEntry> children;  // submenus only
};

// The fixed choice lists of the menu: label and value.
struct LabelledValue {
    std::string label;
    double value;
};
const std::vector<double>& menuIconSizes();
std::vector<LabelledValue> menuCornerRadii();
std::vector<LabelledValue> menuOpacities();

// The fence menu for `fence` as the ellipsis button and the title bar's context menu show it.
std::vector<FenceMenuEntry> buildFenceMenu(const Fence& fence, const AppSettings& settings);

// The icon size a fence shows: its own, else the global one.
double effectiveIconSize(const Fence& fence, const AppSettings& settings);

}  // namespace zandle
