/*
 * Checks that buildFenceMenu turns a Fence and AppSettings into a tree of FenceMenuEntry values
 * whose labels, commands, values and check marks follow the fence's state. The helpers walk that
 * tree by label: find gives one entry, submenu gives an entry's children, and checkedLabels and
 * commands reduce a list to what the tests compare. The tests cover which actions each kind of
 * fence gets, where separators may fall, and whether each choice list matches the settings
 * window's steps. They also check that switch labels name the state they lead to, and that check
 * marks follow effective values within a tolerance.
 */
#include <gtest/gtest.h>

#include <set>

#include "Zandle/Fence/FenceMenuModel.h"
#include "Zandle/Settings/SettingsValues.h"
#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/Fence.h"

namespace zandle {
namespace {

// Linear scan that returns the first entry with that exact label, so a duplicate label would hide
// the later one; returns nullptr when nothing matches.
const FenceMenuEntry* find(const std::vector<FenceMenuEntry>& entries, const std::string& label) {
    for (const auto& e : entries)
        if (e.label == label) return &e;
    return nullptr;
}

// Missing labels yield an empty list instead of a null, so chained calls such as
// submenu(submenu(menu, "Appearance"), "Opacity") never dereference null; the tests'
// ASSERT_FALSE(empty()) then reports the missing entry.
const std::vector<FenceMenuEntry>& submenu(const std::vector<FenceMenuEntry>& menu,
                                           const std::string& label) {
    const FenceMenuEntry* entry = find(menu, label);
    // Static so the returned reference stays valid after the function returns.
    static const std::vector<FenceMenuEntry> none;
    return entry ? entry->children : none;
}

// Keeps menu order, so comparing with a Labels vector checks both which entries are checked and
// that no others are.
std::vector<std::string> checkedLabels(const std::vector<FenceMenuEntry>& entries) {
    std::vector<std::string> labels;
    for (const auto& e : entries)
        if (e.checked) labels.push_back(e.label);
    return labels;
}

using Labels = std::vector<std::string>;

// Only action entries count; separators and entries that only hold children are skipped, so the
// comparisons cover the top-level action sequence alone.
std::vector<FenceCommand> commands(const std::vector<FenceMenuEntry>& entries) {
    std::vector<FenceCommand> out;
    for (const auto& e : entries)
        if (e.kind == FenceMenuEntry::Kind::action) out.push_back(e.command);
    return out;
}

// Separators split groups: never first, last or next to another.
void expectSeparatorsBetweenGroups(const std::vector<FenceMenuEntry>& menu) {
    using Kind = FenceMenuEntry::Kind;
    // ASSERT stops here on an empty menu before front() and back() are read.
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(menu.front().kind, Kind::separator);
    EXPECT_NE(menu.back().kind, Kind::separator);
    // Starts at 1 so each entry is compared with the one before it.
    for (std::size_t i = 1; i < menu.size(); ++i)
        EXPECT_FALSE(menu[i].kind == Kind::separator && menu[i - 1].kind == Kind::separator) << "at " << i;
}

// A default Fence is the collection; giving the other a folder source, even with an empty folder
// reference, makes it the portal.
TEST(FenceMenuModel, CollectionAndPortalMenusDifferOnlyInTheirFolderEntries) {
    Fence collection;
    Fence portal;
    portal.source = FenceSource::folder(FenceFolderRef{});
    const auto collectionMenu = buildFenceMenu(collection, AppSettings{});
    const auto portalMenu = buildFenceMenu(portal, AppSettings{});
    expectSeparatorsBetweenGroups(collectionMenu);
    expectSeparatorsBetweenGroups(portalMenu);

    using C = FenceCommand;
    // The two expected lists differ only by convertToCollection, which a portal alone gets.
    EXPECT_EQ(commands(collectionMenu),
              (std::vector{C::rename, C::toggleCollapsed, C::makePortal, C::deleteFence}));
    EXPECT_EQ(commands(portalMenu), (std::vector{C::rename, C::toggleCollapsed, C::makePortal,
                                                 C::convertToCollection, C::deleteFence}));
    // Binding a collection and binding a portal to another folder are one command, told apart by name.
    const auto labelOf = [](const std::vector<FenceMenuEntry>& menu, FenceCommand command) {
        for (const auto& e : menu)
            if (e.command == command) return e.label;
        return std::string();
    };
    // Both menus carry makePortal, so only the label can tell the user whether the fence is bound
    // for the first time or rebound.
    EXPECT_NE(labelOf(collectionMenu, C::makePortal), labelOf(portalMenu, C::makePortal));

    // Loops over pointers so neither menu is copied.
    for (const auto* menu : {&collectionMenu, &portalMenu}) {
        EXPECT_EQ(menu->back().command, C::deleteFence);
        int destructive = 0;
        // A bool adds as 0 or 1, so the sum counts the entries marked destructive.
        for (const auto& e : *menu) destructive += e.destructive;
        EXPECT_EQ(destructive, 1) << "only deleting the fence is marked destructive";
    }
}

// Each choice list offers every value once, with its command; the sizes and radii are steps the
// settings window's sliders reach too, named as the settings window names them.
TEST(FenceMenuModel, ChoiceListsOfferEachValueOnceWithItsCommand) {
    // Icon Size, Sort By and Glass Tint sit at the top level; Corner Radius and Opacity sit under
    // Appearance.
    const auto menu = buildFenceMenu(Fence{}, AppSettings{});
    const auto& appearance = submenu(menu, "Appearance");

    const auto& sizes = submenu(menu, "Icon Size");
    ASSERT_FALSE(sizes.empty());
    std::set<double> sizeValues;
    for (const auto& e : sizes) {
        ASSERT_EQ(e.command, FenceCommand::setIconSize) << e.label;
        const double size = std::get<double>(e.value);
        EXPECT_TRUE(sizeValues.insert(size).second) << e.label;
        const auto& range = SettingsValues::iconSizeRange;
        // indexOf followed by valueAt gives the size back only when the size is itself a slider
        // step; a value between steps comes back as a neighbouring step and fails.
        EXPECT_EQ(range.valueAt(range.indexOf(size)), size)
            << e.label << " is no step of the settings slider";
        EXPECT_EQ(e.label, SettingsValues::iconSizeText(size));
    }

    const auto& radii = submenu(appearance, "Corner Radius");
    ASSERT_FALSE(radii.empty());
    std::set<double> radiusValues;
    for (const auto& e : radii) {
        ASSERT_EQ(e.command, FenceCommand::setCornerRadius) << e.label;
        const double radius = std::get<double>(e.value);
        EXPECT_TRUE(radiusValues.insert(radius).second) << e.label;
        const auto& range = SettingsValues::cornerRadiusRange;
        EXPECT_EQ(range.valueAt(range.indexOf(radius)), radius)
            << e.label << " is no step of the settings slider";
    }

    const auto& opacities = submenu(appearance, "Opacity");
    ASSERT_FALSE(opacities.empty());
    // Starting at 0 means the first opacity need only be positive; each later one must be strictly
    // larger, which also rules out duplicates.
    double previous = 0;
    for (const auto& e : opacities) {
        ASSERT_EQ(e.command, FenceCommand::setOpacity) << e.label;
        const double opacity = std::get<double>(e.value);
        EXPECT_GT(opacity, previous) << e.label << ": from the most transparent up";
        // The lowest entry may not be more transparent than the settings slider's minimum allows.
        EXPECT_GE(opacity, SettingsValues::opacityAt(SettingsValues::opacitySliderMinimum)) << e.label;
        EXPECT_LE(opacity, 1.0) << e.label;
        previous = opacity;
    }

    const auto& orders = submenu(menu, "Sort By");
    // One entry per enum case, and line by line in allCases order, as the loop below checks by
    // index.
    ASSERT_EQ(orders.size(), allCases<FenceSortOrder>().size());
    std::set<std::string> labels;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        EXPECT_EQ(orders[i].command, FenceCommand::setSortOrder);
        EXPECT_EQ(std::get<FenceSortOrder>(orders[i].value), allCases<FenceSortOrder>()[i]);
        // A name people read, not the document's word for it.
        EXPECT_NE(orders[i].label, rawValue(allCases<FenceSortOrder>()[i]));
        EXPECT_TRUE(labels.insert(orders[i].label).second) << orders[i].label;
    }
    const auto& tints = submenu(menu, "Glass Tint");
    ASSERT_EQ(tints.size(), allCases<FenceTint>().size());
    // The set is reused for the tint labels, so it is emptied first.
    labels.clear();
    for (std::size_t i = 0; i < tints.size(); ++i) {
        EXPECT_EQ(tints[i].command, FenceCommand::setTint);
        EXPECT_EQ(std::get<FenceTint>(tints[i].value), allCases<FenceTint>()[i]);
        EXPECT_NE(tints[i].label, rawValue(allCases<FenceTint>()[i]));
        EXPECT_TRUE(labels.insert(tints[i].label).second) << tints[i].label;
    }
}

// The switches name what choosing them does in the fence's present state.
TEST(FenceMenuModel, SwitchesNameTheStateTheyLeadTo) {
    // Both flags set, so both switches show their other label at once.
    Fence rolledUp;
    rolledUp.collapsed = true;
    rolledUp.clearGlass = true;
    const auto open = buildFenceMenu(Fence{}, AppSettings{});
    const auto shut = buildFenceMenu(rolledUp, AppSettings{});
    // ASSERT before the dereferences below, which would crash on nullptr.
    ASSERT_TRUE(find(open, "Roll Up"));
    ASSERT_TRUE(find(shut, "Roll Down"));
    EXPECT_EQ(find(open, "Roll Up")->command, FenceCommand::toggleCollapsed);
    EXPECT_EQ(find(shut, "Roll Down")->command, FenceCommand::toggleCollapsed);
    ASSERT_TRUE(find(submenu(open, "Appearance"), "Clear Glass"));
    ASSERT_TRUE(find(submenu(shut, "Appearance"), "Frosted Glass"));
    EXPECT_EQ(find(submenu(open, "Appearance"), "Clear Glass")->command, FenceCommand::toggleClearGlass);
    EXPECT_EQ(find(submenu(shut, "Appearance"), "Frosted Glass")->command, FenceCommand::toggleClearGlass);
}

// The size that counts is the fence's own when set, else the global one. In the cases, an own 96
// wins over a global 64, and an own 57 checks nothing even with a global 56, because the global is
// then ignored and 57 is not on the list.
TEST(FenceMenuModel, IconSizeCheckFollowsTheEffectiveSize) {
    struct Case {
        std::optional<double> own;
        double global;
        Labels checked;
    };
    const Case cases[] = {
        {std::nullopt, 64, {"64 px"}},
        {std::nullopt, 50, {}},  // a global size off the list checks nothing
        {96, 64, {"96 px"}},
        {57, 56, {}},
    };
    for (const Case& c : cases) {
        Fence fence;
        fence.iconSize = c.own;
        AppSettings settings;
        settings.globalIconSize = c.global;
        // value_or(-1) prints -1 when the fence has no size of its own.
        EXPECT_EQ(checkedLabels(submenu(buildFenceMenu(fence, settings), "Icon Size")), c.checked)
            << c.own.value_or(-1) << " / " << c.global;
    }
}

// Check marks allow a small distance from a listed value. Large is 30, so 30.4 still checks it but
// 29.5 does not, which puts the radius tolerance at 0.4 or more but under 0.5; 0.6 opacity and 24
// radius check nothing.
TEST(FenceMenuModel, AppearanceChecksUseTolerances) {
    struct Case {
        double opacity;
        double radius;
        Labels opacityChecked;
        Labels radiusChecked;
    };
    const Case cases[] = {
        {0.82, 18.4, {"Regular"}, {"Medium"}}, {0.6, 24, {}, {}},
        {0.35, 10.49, {"Sheer"}, {"Small"}},   {0.98, 29.5, {"Dense"}, {}},
        {0.58, 30.4, {"Soft"}, {"Large"}},
    };
    for (const Case& c : cases) {
        Fence fence;
        fence.opacity = c.opacity;
        fence.cornerRadius = c.radius;
        // Copied, not bound by reference: submenu returns a reference into the temporary menu,
        // which dies at the end of this statement.
        const auto appearance = submenu(buildFenceMenu(fence, AppSettings{}), "Appearance");
        EXPECT_EQ(checkedLabels(submenu(appearance, "Opacity")), c.opacityChecked) << c.opacity;
        EXPECT_EQ(checkedLabels(submenu(appearance, "Corner Radius")), c.radiusChecked) << c.radius;
    }
}

TEST(FenceMenuModel, ChoicesCarryTheirValues) {
    Fence fence;
    // Sets one non-default tint and sort order so the checks below prove the marks follow the
    // fence.
    fence.tint = FenceTint::amber;
    fence.sortOrder = FenceSortOrder::kind;
    const auto menu = buildFenceMenu(fence, AppSettings{});
    EXPECT_EQ(checkedLabels(submenu(menu, "Glass Tint")), (Labels{"Amber"}));
    EXPECT_EQ(checkedLabels(submenu(menu, "Sort By")), (Labels{"Kind"}));
    // An unchecked choice still carries its own value, which perform uses to set the tint.
    const FenceMenuEntry* rose = find(submenu(menu, "Glass Tint"), "Rose");
    ASSERT_TRUE(rose);
    EXPECT_EQ(rose->command, FenceCommand::setTint);
    EXPECT_EQ(std::get<FenceTint>(rose->value), FenceTint::rose);
    const FenceMenuEntry* large = find(submenu(submenu(menu, "Appearance"), "Corner Radius"), "Large");
    EXPECT_EQ(std::get<double>(large->value), 30);
}

}  // namespace
}  // namespace zandle
