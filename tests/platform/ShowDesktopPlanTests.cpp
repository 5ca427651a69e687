/*
 * Checks the pure decisions that keep panels above the desktop when the desktop is shown. It
 * covers which mode a window manager gets from its name, which desktop window belongs to the file
 * manager, and which restack requests put the panels back above it. Stacking lists run bottom
 * first. Each entry pairs a window id with a flag, and only flagged entries count as desktop
 * windows.
 */
#include <gtest/gtest.h>

#include "Platform/Windows/ShowDesktopPlan.h"

namespace zandle {
namespace {

TEST(ShowDesktopPlan, ChoosesTheModeFromTheWindowManagersName) {
    struct Case {
        const char* name;
        bool showsDesktop;
        ShowDesktopMode mode;
    };
    // Matching Openbox ignores case. Xfwm4, an empty name and an unknown name all get unchanged,
    // and so does each listed name when showsDesktop is false.
    const Case cases[] = {
        {"Openbox", true, ShowDesktopMode::desktopLayer},
        {"openbox", true, ShowDesktopMode::desktopLayer},
        {"Openbox", false, ShowDesktopMode::unchanged},  // no show-desktop to keep the fences through
        {"Xfwm4", true, ShowDesktopMode::unchanged},
        {"Metacity (Marco)", true, ShowDesktopMode::transientForDesktop},
        {"Metacity (Marco)", false, ShowDesktopMode::unchanged},
        {"Fluxbox", false, ShowDesktopMode::unchanged},
        {"", true, ShowDesktopMode::unchanged},
        {"SomeNewWM", true, ShowDesktopMode::unchanged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showDesktopModeFor(c.name, c.showsDesktop), c.mode) << c.name << " " << c.showsDesktop;
}

TEST(ShowDesktopPlan, FindsTheFileManagersDesktopAmongTheDesktopWindows) {
    const std::vector<StackedWindowId> panels = {10, 11};
    // Bottom first. A panel that is itself a desktop window never counts as the file manager's.
    EXPECT_EQ(fileManagerDesktop({{10, true}, {5, true}, {11, true}, {7, false}}, panels), 5u);
    // 10 and 11 are flagged but are panels, and 7 is unflagged, so no entry qualifies.
    EXPECT_EQ(fileManagerDesktop({{7, false}, {10, true}, {11, true}}, panels), std::nullopt);
    EXPECT_EQ(fileManagerDesktop({}, panels), std::nullopt);
    EXPECT_EQ(fileManagerDesktop({{3, true}, {4, true}}, {}), 3u);  // the lowest one
}

TEST(ShowDesktopPlan, RestacksThePanelsAboveTheDesktopOnlyWhenOneIsBelowIt) {
    const StackedWindowId desktop = 5;
    const std::vector<StackedWindowId> panels = {10, 11, 12};
    struct Case {
        const char* name;
        std::vector<StackedWindow> stacking;
        std::vector<RestackStep> steps;
    };
    // Each step pairs the window to move with the window it goes directly above. The first panel
    // in bottom-up order goes above the desktop, and each later panel goes above the one before
    // it. A single panel below the desktop is enough to rebuild the whole chain, as in the third
    // case.
    const Case cases[] = {
        {"all above: nothing, so that the requests settle",
         {{5, true}, {12, true}, {10, true}, {11, true}, {7, false}},
         {}},
        {"the desktop raised over all of them by a click: chained above it in their order",
         {{12, true}, {10, true}, {11, true}, {5, true}, {7, false}},
         {{12, 5}, {10, 12}, {11, 10}}},
        {"one below: the others keep their order above it",
         {{11, true}, {5, true}, {12, true}, {10, true}},
         {{11, 5}, {12, 11}, {10, 12}}},
        {"a panel not mapped is not in the list and not restacked",
         {{10, true}, {5, true}, {11, true}},
         {{10, 5}, {11, 10}}},
        {"no desktop in the list: nothing", {{10, true}, {11, true}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restacksAboveDesktop(c.stacking, desktop, panels), c.steps) << c.name;
}

}  // namespace
}  // namespace zandle
