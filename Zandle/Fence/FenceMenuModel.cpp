#include "Zandle/Fence/FenceMenuModel.h"

#include <cmath>

#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/Fence.h"

namespace zandle {
namespace {

FenceMenuEntry action(std::string label, FenceCommand command) {
    FenceMenuEntry e;
    e.label = std::move(label);
    e.command = command;
    return e;
}

template <class V>
FenceMenuEntry choice(std::string label, FenceCommand command, V value, bool checked) {
    FenceMenuEntry e = action(std::move(label), command);
    e.value = value;
    e.checked = checked;
    return e;
}

FenceMenuEntry submenu(std::string label, std::vector<FenceMenuEntry> children) {
    FenceMenuEntry e;
    e.kind = FenceMenuEntry::Kind::submenu;
    e.label = std::move(label);
    e.children = std::move(children);
    return e;
}

FenceMenuEntry separator() {
    FenceMenuEntry e;
    e.kind = FenceMenuEntry::Kind::separator;
    return e;
}

std::string pointLabel(double size) {
    return std::to_string(std::llround(size)) + " pt";
}

}  // namespace

const std::vector<double>& menuIconSizes() {
    static const std::vector<double> sizes{44, 56, 64, 76, 96};
    return sizes;
}

const std::vector<LabelledValue>& menuCornerRadii() {
    static const std::vector<LabelledValue> radii{{"小", 10}, {"中", 18}, {"大", 30}};
    return radii;
}

const std::vector<LabelledValue>& menuOpacities() {
    static const std::vector<LabelledValue> opacities{
        {"清透", 0.35}, {"轻柔", 0.55}, {"常规", 0.8}, {"浓郁", 1.0}};
    return opacities;
}

double effectiveIconSize(const Fence& fence, const AppSettings& settings) {
    return fence.iconSize.value_or(settings.globalIconSize);
}

std::vector<FenceMenuEntry> buildFenceMenu(const Fence& fence, const AppSettings& settings) {
    std::vector<FenceMenuEntry> menu;
    menu.push_back(action("重命名…", FenceCommand::rename));
    menu.push_back(action(fence.collapsed ? "展开" : "卷起", FenceCommand::toggleCollapsed));
    menu.push_back(separator());

    std::vector<FenceMenuEntry> sizes;
    const double iconSize = effectiveIconSize(fence, settings);
    for (double size : menuIconSizes())
        sizes.push_back(choice(pointLabel(size), FenceCommand::setIconSize, size, size == iconSize));
    menu.push_back(submenu("图标大小", std::move(sizes)));

    std::vector<FenceMenuEntry> orders;
    for (FenceSortOrder order : allCases<FenceSortOrder>())
        orders.push_back(choice(std::string(displayName(order)), FenceCommand::setSortOrder, order,
                                order == fence.sortOrder));
    menu.push_back(submenu("排序方式", std::move(orders)));

    std::vector<FenceMenuEntry> radii;
    for (const auto& [label, value] : menuCornerRadii())
        radii.push_back(
            choice(label, FenceCommand::setCornerRadius, value, std::abs(fence.cornerRadius - value) < 0.5));
    std::vector<FenceMenuEntry> opacities;
    for (const auto& [label, value] : menuOpacities())
        opacities.push_back(
            choice(label, FenceCommand::setOpacity, value, std::abs(fence.opacity - value) < 0.03));
    menu.push_back(
        submenu("外观", {submenu("圆角", std::move(radii)), submenu("不透明度", std::move(opacities)),
                         action(fence.clearGlass ? "磨砂玻璃" : "通透玻璃", FenceCommand::toggleClearGlass),
                         action("更多外观设置…", FenceCommand::openSettings)}));

    std::vector<FenceMenuEntry> tints;
    for (FenceTint tint : allCases<FenceTint>())
        tints.push_back(
            choice(std::string(displayName(tint)), FenceCommand::setTint, tint, tint == fence.tint));
    menu.push_back(submenu("玻璃配色", std::move(tints)));
    menu.push_back(separator());

    if (fence.source.isFolder()) {
        menu.push_back(action("改绑其他文件夹…", FenceCommand::makePortal));
        menu.push_back(action("转为普通围栏", FenceCommand::convertToCollection));
    } else {
        menu.push_back(action("绑定文件夹门户…", FenceCommand::makePortal));
    }
    menu.push_back(separator());
    FenceMenuEntry remove = action("删除围栏", FenceCommand::deleteFence);
    remove.destructive = true;
    menu.push_back(std::move(remove));
    return menu;
}

}  // namespace zandle
