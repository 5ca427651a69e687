#include <gtest/gtest.h>

#include "Zandle/Fence/FenceMenuModel.h"
#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/Fence.h"

namespace zandle {
namespace {

const FenceMenuEntry* find(const std::vector<FenceMenuEntry>& entries, const std::string& label) {
    for (const auto& e : entries)
        if (e.label == label) return &e;
    return nullptr;
}

const std::vector<FenceMenuEntry>& submenu(const std::vector<FenceMenuEntry>& menu,
                                           const std::string& label) {
    const FenceMenuEntry* entry = find(menu, label);
    static const std::vector<FenceMenuEntry> none;
    return entry ? entry->children : none;
}

std::vector<std::string> checkedLabels(const std::vector<FenceMenuEntry>& entries) {
    std::vector<std::string> labels;
    for (const auto& e : entries)
        if (e.checked) labels.push_back(e.label);
    return labels;
}

std::vector<std::string> labels(const std::vector<FenceMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.kind == FenceMenuEntry::Kind::separator ? "—" : e.label);
    return out;
}

using Labels = std::vector<std::string>;

TEST(FenceMenuModel, CollectionFenceEntriesInOrder) {
    Fence fence;
    const auto menu = buildFenceMenu(fence, AppSettings{});
    EXPECT_EQ(labels(menu), (Labels{"重命名…", "卷起", "—", "图标大小", "排序方式", "外观", "玻璃配色", "—",
                                    "绑定文件夹门户…", "—", "删除围栏"}));
    EXPECT_TRUE(find(menu, "删除围栏")->destructive);
    EXPECT_EQ(labels(submenu(menu, "外观")), (Labels{"圆角", "不透明度", "通透玻璃", "更多外观设置…"}));
    EXPECT_EQ(labels(submenu(menu, "图标大小")), (Labels{"44 pt", "56 pt", "64 pt", "76 pt", "96 pt"}));
    EXPECT_EQ(labels(submenu(menu, "排序方式")), (Labels{"手动排列", "按名称", "按类型", "按添加时间"}));
    EXPECT_EQ(labels(submenu(menu, "玻璃配色")),
              (Labels{"清透", "湖蓝", "紫罗兰", "薄荷", "琥珀", "蔷薇", "石墨"}));
}

TEST(FenceMenuModel, PortalAndRolledUpFenceEntries) {
    Fence fence;
    fence.source = FenceSource::folder(FenceFolderRef{});
    fence.collapsed = true;
    fence.clearGlass = true;
    const auto menu = buildFenceMenu(fence, AppSettings{});
    EXPECT_EQ(labels(menu), (Labels{"重命名…", "展开", "—", "图标大小", "排序方式", "外观", "玻璃配色", "—",
                                    "改绑其他文件夹…", "转为普通围栏", "—", "删除围栏"}));
    EXPECT_EQ(find(submenu(menu, "外观"), "磨砂玻璃")->command, FenceCommand::toggleClearGlass);
}

TEST(FenceMenuModel, IconSizeCheckFollowsTheEffectiveSize) {
    struct Case {
        std::optional<double> own;
        double global;
        Labels checked;
    };
    const Case cases[] = {
        {std::nullopt, 64, {"64 pt"}},
        {std::nullopt, 50, {}},  // a global size off the list checks nothing
        {96, 64, {"96 pt"}},
        {57, 56, {}},
    };
    for (const Case& c : cases) {
        Fence fence;
        fence.iconSize = c.own;
        AppSettings settings;
        settings.globalIconSize = c.global;
        EXPECT_EQ(checkedLabels(submenu(buildFenceMenu(fence, settings), "图标大小")), c.checked)
            << c.own.value_or(-1) << " / " << c.global;
    }
}

TEST(FenceMenuModel, AppearanceChecksUseTolerances) {
    struct Case {
        double opacity;
        double radius;
        Labels opacityChecked;
        Labels radiusChecked;
    };
    const Case cases[] = {
        {0.82, 18.4, {"常规"}, {"中"}},  {0.6, 24, {}, {}},
        {0.35, 10.49, {"清透"}, {"小"}}, {0.98, 29.5, {"浓郁"}, {}},
        {0.58, 30.4, {"轻柔"}, {"大"}},
    };
    for (const Case& c : cases) {
        Fence fence;
        fence.opacity = c.opacity;
        fence.cornerRadius = c.radius;
        const auto appearance = submenu(buildFenceMenu(fence, AppSettings{}), "外观");
        EXPECT_EQ(checkedLabels(submenu(appearance, "不透明度")), c.opacityChecked) << c.opacity;
        EXPECT_EQ(checkedLabels(submenu(appearance, "圆角")), c.radiusChecked) << c.radius;
    }
}

TEST(FenceMenuModel, ChoicesCarryTheirValues) {
    Fence fence;
    fence.tint = FenceTint::amber;
    fence.sortOrder = FenceSortOrder::kind;
    const auto menu = buildFenceMenu(fence, AppSettings{});
    EXPECT_EQ(checkedLabels(submenu(menu, "玻璃配色")), (Labels{"琥珀"}));
    EXPECT_EQ(checkedLabels(submenu(menu, "排序方式")), (Labels{"按类型"}));
    const FenceMenuEntry* rose = find(submenu(menu, "玻璃配色"), "蔷薇");
    ASSERT_TRUE(rose);
    EXPECT_EQ(rose->command, FenceCommand::setTint);
    EXPECT_EQ(std::get<FenceTint>(rose->value), FenceTint::rose);
    const FenceMenuEntry* large = find(submenu(submenu(menu, "外观"), "圆角"), "大");
    EXPECT_EQ(std::get<double>(large->value), 30);
}

}  // namespace
}  // namespace zandle
