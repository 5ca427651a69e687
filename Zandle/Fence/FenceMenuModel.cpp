/*
 * Builds the fence menu as a toolkit-independent tree of FenceMenuEntry values from one Fence
 * record and the application settings; FenceView turns that tree into a QMenu and sends each
 * chosen entry back as a command. Small helpers make actions, checkable choices, submenus and
 * separators. Fixed choice lists supply the sizes, radii and opacities, and each choice is ticked
 * by comparing the fence's current value with it. Every label is translated when the menu is
 * built, in the "FenceMenu" or "FenceChoices" context that its QT_TRANSLATE_NOOP marker names.
 */
#include "Zandle/Fence/FenceMenuModel.h"

#include <cmath>
#include <utility>

#include <QCoreApplication>

#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/Fence.h"

namespace zandle {
namespace {

// The menu's own words (marked with QT_TRANSLATE_NOOP("FenceMenu", …)), in the language the
// application speaks.
std::string text(const char* source) {
    // QCoreApplication::translate returns the source text itself when no translation is loaded, so
    // the menu falls back to English.
    return QCoreApplication::translate("FenceMenu", source).toStdString();
}

// The names of the tints and sort orders as the menu shows them.
constexpr std::pair<FenceTint, const char*> tintNames[] = {
    {FenceTint::neutral, QT_TRANSLATE_NOOP("FenceChoices", "Clear")},
    {FenceTint::blue, QT_TRANSLATE_NOOP("FenceChoices", "Lake Blue")},
    {FenceTint::purple, QT_TRANSLATE_NOOP("FenceChoices", "Violet")},
    {FenceTint::mint, QT_TRANSLATE_NOOP("FenceChoices", "Mint")},
    {FenceTint::amber, QT_TRANSLATE_NOOP("FenceChoices", "Amber")},
    {FenceTint::rose, QT_TRANSLATE_NOOP("FenceChoices", "Rose")},
    {FenceTint::graphite, QT_TRANSLATE_NOOP("FenceChoices", "Graphite")},
};
constexpr std::pair<FenceSortOrder, const char*> sortOrderNames[] = {
    {FenceSortOrder::manual, QT_TRANSLATE_NOOP("FenceChoices", "Manual")},
    {FenceSortOrder::name, QT_TRANSLATE_NOOP("FenceChoices", "Name")},
    {FenceSortOrder::kind, QT_TRANSLATE_NOOP("FenceChoices", "Kind")},
    {FenceSortOrder::dateAdded, QT_TRANSLATE_NOOP("FenceChoices", "Date Added")},
};

// Looks up `value` in `names` and translates its label in the "FenceChoices" context, which has to
// match the context of the table's markers; a value missing from the table is shown as its
// rawValue text.
template <class E, std::size_t n>
std::string choiceName(const std::pair<E, const char*> (&names)[n], E value) {
    for (const auto& [candidate, name] : names)
        if (candidate == value) return QCoreApplication::translate("FenceChoices", name).toStdString();
    return std::string(rawValue(value));
}

// A plain action entry: no value, unchecked, not destructive.
FenceMenuEntry action(std::string label, FenceCommand command) {
    FenceMenuEntry e;
    e.label = std::move(label);
    e.command = command;
    return e;
}

// `value` must fit the entry's variant, so V can only be double, FenceSortOrder or FenceTint; for
// example choice("56 px", setIconSize, 56.0, true).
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

// Rounds to the nearest whole pixel, so 56.0 gives "56 px" and 44.6 gives "45 px".
std::string pixelLabel(double size) {
    return std::to_string(std::llround(size)) + " px";
}

}  // namespace

const std::vector<double>& menuIconSizes() {
    static const std::vector<double> sizes{44, 56, 64, 76, 96};
    return sizes;
}

// A new list on each call, so the labels follow the current language; the same holds for
// menuOpacities.
std::vector<LabelledValue> menuCornerRadii() {
    return {{text(QT_TRANSLATE_NOOP("FenceMenu", "Small")), 10},
            {text(QT_TRANSLATE_NOOP("FenceMenu", "Medium")), 18},
            {text(QT_TRANSLATE_NOOP("FenceMenu", "Large")), 30}};
}

std::vector<LabelledValue> menuOpacities() {
    return {{text(QT_TRANSLATE_NOOP("FenceMenu", "Sheer")), 0.35},
            {text(QT_TRANSLATE_NOOP("FenceMenu", "Soft")), 0.55},
            {text(QT_TRANSLATE_NOOP("FenceMenu", "Regular")), 0.8},
            {text(QT_TRANSLATE_NOOP("FenceMenu", "Dense")), 1.0}};
}

// A fence with no size of its own and a global size of 64 shows 64.
double effectiveIconSize(const Fence& fence, const AppSettings& settings) {
    return fence.iconSize.value_or(settings.globalIconSize);
}

std::vector<FenceMenuEntry> buildFenceMenu(const Fence& fence, const AppSettings& settings) {
    std::vector<FenceMenuEntry> menu;
    menu.push_back(action(text(QT_TRANSLATE_NOOP("FenceMenu", "Rename…")), FenceCommand::rename));
    // The label names what the command will do: a rolled-up fence offers "Roll Down".
    menu.push_back(action(fence.collapsed ? text(QT_TRANSLATE_NOOP("FenceMenu", "Roll Down"))
                                          : text(QT_TRANSLATE_NOOP("FenceMenu", "Roll Up")),
                          FenceCommand::toggleCollapsed));
    menu.push_back(separator());

    std::vector<FenceMenuEntry> sizes;
    const double iconSize = effectiveIconSize(fence, settings);
    for (double size : menuIconSizes())
        sizes.push_back(choice(pixelLabel(size), FenceCommand::setIconSize, size, size == iconSize));
    menu.push_back(submenu(text(QT_TRANSLATE_NOOP("FenceMenu", "Icon Size")), std::move(sizes)));

    std::vector<FenceMenuEntry> orders;
    // Entries follow allCases order; a case missing from sortOrderNames still gets an entry,
    // labelled by choiceName's fallback.
    for (FenceSortOrder order : allCases<FenceSortOrder>())
        orders.push_back(choice(choiceName(sortOrderNames, order), FenceCommand::setSortOrder, order,
                                order == fence.sortOrder));
    menu.push_back(submenu(text(QT_TRANSLATE_NOOP("FenceMenu", "Sort By")), std::move(orders)));

    std::vector<FenceMenuEntry> radii;
    for (const auto& [label, value] : menuCornerRadii())
        radii.push_back(
            choice(label, FenceCommand::setCornerRadius, value, std::abs(fence.cornerRadius - value) < 0.5));
    std::vector<FenceMenuEntry> opacities;
    for (const auto& [label, value] : menuOpacities())
        opacities.push_back(
            choice(label, FenceCommand::setOpacity, value, std::abs(fence.opacity - value) < 0.03));
    menu.push_back(submenu(text(QT_TRANSLATE_NOOP("FenceMenu", "Appearance")),
                           {submenu(text(QT_TRANSLATE_NOOP("FenceMenu", "Corner Radius")), std::move(radii)),
                            submenu(text(QT_TRANSLATE_NOOP("FenceMenu", "Opacity")), std::move(opacities)),
                            action(fence.clearGlass ? text(QT_TRANSLATE_NOOP("FenceMenu", "Frosted Glass"))
                                                    : text(QT_TRANSLATE_NOOP("FenceMenu", "Clear Glass")),
                                   FenceCommand::toggleClearGlass),
                            action(text(QT_TRANSLATE_NOOP("FenceMenu", "More Appearance Settings…")),
                                   FenceCommand::openSettings)}));

    std::vector<FenceMenuEntry> tints;
    for (FenceTint tint : allCases<FenceTint>())
        tints.push_back(choice(choiceName(tintNames, tint), FenceCommand::setTint, tint, tint == fence.tint));
    menu.push_back(submenu(text(QT_TRANSLATE_NOOP("FenceMenu", "Glass Tint")), std::move(tints)));
    menu.push_back(separator());

    // Folder fences get two entries here, and both "Choose Another Folder…" and "Make Folder
    // Portal…" send makePortal.
    if (fence.source.isFolder()) {
        menu.push_back(
            action(text(QT_TRANSLATE_NOOP("FenceMenu", "Choose Another Folder…")), FenceCommand::makePortal));
        menu.push_back(action(text(QT_TRANSLATE_NOOP("FenceMenu", "Convert to Collection Fence")),
                              FenceCommand::convertToCollection));
    } else {
        menu.push_back(
            action(text(QT_TRANSLATE_NOOP("FenceMenu", "Make Folder Portal…")), FenceCommand::makePortal));
    }
    menu.push_back(separator());
    FenceMenuEntry remove =
        action(text(QT_TRANSLATE_NOOP("FenceMenu", "Delete Fence")), FenceCommand::deleteFence);
    // FenceView shows destructive entries in bold.
    remove.destructive = true;
    menu.push_back(std::move(remove));
    return menu;
}

}  // namespace zandle
