/*
 * Checks the pure decisions behind the desktop double-click. The first is whether a point is empty
 * desktop, given the front-to-back window list, the screens, this process's pid and the desktop
 * shell's window identity. The others are how successive clicks pair into a double-click, and
 * whether a later look at the windows confirms that the double-click opened nothing. Each test
 * runs a table of named cases through one function, and SCOPED_TRACE names the case that fails.
 */
#include <gtest/gtest.h>

#include "Zandle/Input/DesktopClickDecisions.h"

namespace zandle::desktopclick {
namespace {

constexpr std::int32_t ownPid = 4242;
const DesktopWindowIdentity pcmanfm{{"pcmanfm"}, {"pcmanfm"}, false};
const DesktopWindowIdentity bareRoot{{}, {}, true};
const std::vector<Rect> oneScreen{{0, 0, 1440, 900}};

// A window with the flag that appWindow clears set and the last flag cleared, of pid 900, id 1.
// The one class string fills both class parts.
ListedWindow desktopWindow(Rect bounds = {0, 0, 1440, 900}, std::string className = "pcmanfm") {
    return {1, bounds, 900, className, className, true, false};
}
// An ordinary application window: its last flag is set, which is what ordinaryWindowIds collects.
// Its pid defaults to 777, apart from both ownPid and the desktop window's 900.
ListedWindow appWindow(std::uint32_t id, Rect bounds, std::int32_t pid = 777, std::string className = "xterm") {
    return {id, bounds, pid, className, className, false, true};
}

TEST(DesktopPoint, TheFrontMostWindowUnderThePointDecides) {
    const ListedWindow fence{50, {100, 100, 300, 200}, ownPid, "zandle", "zandle", false, false};
    const ListedWindow editor = appWindow(60, {600, 100, 400, 300});
    // Listed front to back: the fence of ownPid, then the editor, then the full-screen desktop
    // window at the bottom.
    const std::vector<ListedWindow> windows{fence, editor, desktopWindow()};
    struct Case {
        const char* name;
        Point point;
        bool empty;
    };
    // Rects are x, y, width, height with the far edge outside. The fence {100, 100, 300, 200}
    // spans x 100..399 and y 100..299, so (400, 150) falls through to the desktop window while
    // (399, 299) still hits the fence.
    const Case cases[] = {
        {"bare desktop", {1200, 700}, true},
        {"a fence panel of this process", {150, 150}, false},
        {"another application's window", {700, 200}, false},
        {"just right of the fence", {400, 150}, true},
        {"the fence's last pixel", {399, 299}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isEmptyDesktopPoint(c.point, windows, oneScreen, ownPid, pcmanfm), c.empty);
    }
}

TEST(DesktopPoint, OnlyTheDesktopShellsOwnDesktopWindowCounts) {
    struct Case {
        const char* name;
        ListedWindow window;
        DesktopWindowIdentity identity;
        bool empty;
    };
    // Same class as pcmanfm, but without the desktop flag and marked ordinary: filling the whole
    // screen does not make it the desktop.
    ListedWindow maximizedBrowser = appWindow(7, {0, 0, 1440, 900}, 900, "pcmanfm");
    ListedWindow unknownDesktop = desktopWindow({0, 0, 1440, 900}, "some-desktop");
    ListedWindow noPid = desktopWindow();
    // A pid of 0 still counts as the desktop window in the table, so the match rests on class and
    // flag and not on the pid.
    noPid.pid = 0;
    // With the pcmanfm identity only a desktop-flagged window of that class counts; caja's desktop
    // window does not. With bareRoot any desktop-flagged window counts, but an application window
    // still does not.
    const Case cases[] = {
        {"the file manager's desktop window", desktopWindow(), pcmanfm, true},
        {"a maximized browser window of the file manager", maximizedBrowser, pcmanfm, false},
        {"another file manager's desktop window", desktopWindow({0, 0, 1440, 900}, "caja"), pcmanfm, false},
        {"a desktop window without a pid", noPid, pcmanfm, true},
        {"no file manager: a desktop window of an unknown program", unknownDesktop, bareRoot, true},
        {"no file manager: an application window", appWindow(7, {0, 0, 1440, 900}), bareRoot, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isEmptyDesktopPoint({700, 450}, {c.window}, oneScreen, ownPid, c.identity), c.empty);
    }
}

TEST(DesktopPoint, APointOverNoWindowIsTheDesktopUnlessTheFileManagersDesktopIsShownElsewhere) {
    const ListedWindow small = appWindow(7, {0, 0, 100, 100});
    const ListedWindow leftHalfDesktop = desktopWindow({0, 0, 720, 900});
    struct Case {
        const char* name;
        std::vector<ListedWindow> windows;
        DesktopWindowIdentity identity;
        Point point;
        bool empty;
    };
    // With no window under the point the answer is empty, unless the identity's desktop window is
    // listed elsewhere. leftHalfDesktop covers only x 0..719, so (1000, 450) beside it is not
    // empty, while a listing without it means the desktop is switched off and the root shows.
    const Case cases[] = {
        {"no file manager", {small}, bareRoot, {700, 450}, true},
        {"the file manager's desktop switched off", {small}, pcmanfm, {700, 450}, true},
        {"no windows at all", {}, pcmanfm, {700, 450}, true},
        {"the desktop window shown, the point beside it",
         {small, leftHalfDesktop},
         pcmanfm,
         {1000, 450},
         false},
        {"a window over the root", {small}, bareRoot, {50, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isEmptyDesktopPoint(c.point, c.windows, oneScreen, ownPid, c.identity), c.empty);
    }
}

TEST(DesktopPoint, TheDesktopWindowMustCoverNinetyFivePercentOfItsScreen) {
    const std::vector<Rect> twoScreens{{0, 0, 1000, 800}, {1000, 0, 1200, 1000}};
    struct Case {
        const char* name;
        Rect window;
        std::vector<Rect> screens;
        bool empty;
    };
    // The desktop window is measured against the screen it meets. The threshold is inclusive: 950
    // x 760 on 1000 x 800 is exactly 95 % each way and passes, while 900 wide or 720 high fails.
    // With no screens, or none met, the window is not rejected.
    const Case cases[] = {
        {"96 % of width and height", {0, 0, 960, 768}, {{0, 0, 1000, 800}}, true},
        {"exactly 95 %", {0, 0, 950, 760}, {{0, 0, 1000, 800}}, true},
        {"90 % of the width", {0, 0, 900, 800}, {{0, 0, 1000, 800}}, false},
        {"90 % of the height", {0, 0, 1000, 720}, {{0, 0, 1000, 800}}, false},
        {"the second screen, measured against itself", {1000, 0, 1200, 1000}, twoScreens, true},
        {"the first screen it meets decides", {0, 0, 1000, 800}, twoScreens, true},
        {"no screens at all", {0, 0, 100, 100}, {}, true},
        {"a window off every screen", {3000, 0, 100, 100}, twoScreens, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten points in from the window's corner, so the window lies under the point in every
        // case.
        const Point inside{c.window.x + 10, c.window.y + 10};
        EXPECT_EQ(isEmptyDesktopPoint(inside, {desktopWindow(c.window)}, c.screens, ownPid, pcmanfm),
                  c.empty);
    }
}

TEST(ClickPairing, PairsCloseQuickClicksAndRemembersTheRest) {
    const Click first{10.0, {500, 500}};
    struct Case {
        const char* name;
        std::optional<Click> last;
        Click click;
        bool onDesktop;
        Pairing expected;
    };
    const Click near{10.2, {504, 500}};
    const Click far{10.2, {512, 500}};
    const Click late{10.6, {500, 500}};
    // (6, 8) from the first click is exactly 10 points in straight-line distance, which the table
    // shows is not close enough; (4, 0) is.
    const Click tenAway{10.2, {506, 508}};
    const Click earlier{9.9, {500, 500}};
    // The interval is 0.5 s. A double-click hands back no last click, so the next click starts
    // afresh. A click off the desktop also drops the remembered one. Any other click, including
    // one timed before the last, becomes the new last click.
    const Case cases[] = {
        {"0.2 s and 4 points apart", first, near, true, {ClickStep::doubleClick, std::nullopt}},
        {"12 points apart", first, far, true, {ClickStep::remembered, far}},
        {"exactly 10 points apart", first, tenAway, true, {ClickStep::remembered, tenAway}},
        {"after the interval", first, late, true, {ClickStep::remembered, late}},
        {"no click before", std::nullopt, near, true, {ClickStep::remembered, near}},
        {"not on the desktop", first, near, false, {ClickStep::notOnDesktop, std::nullopt}},
        {"a time before the last click", first, earlier, true, {ClickStep::remembered, earlier}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pairClick(c.last, c.click, c.onDesktop, 0.5), c.expected);
    }
}

TEST(ClickPairing, AThirdClickStartsANewPair) {
    // Each result's lastClick feeds the next call, as a caller would. The clicks at 1.0 and 1.1
    // pair; 1.2 finds nothing, since the pair cleared it; 1.3 then pairs with 1.2.
    Pairing step = pairClick(std::nullopt, {1.0, {5, 5}}, true, 0.5);
    step = pairClick(step.lastClick, {1.1, {5, 5}}, true, 0.5);
    ASSERT_EQ(step.step, ClickStep::doubleClick);
    step = pairClick(step.lastClick, {1.2, {5, 5}}, true, 0.5);
    EXPECT_EQ(step.step, ClickStep::remembered);
    step = pairClick(step.lastClick, {1.3, {5, 5}}, true, 0.5);
    EXPECT_EQ(step.step, ClickStep::doubleClick);
}

TEST(Confirmation, TogglesOnlyWhenNothingWasOpened) {
    const ActiveWindow desktop{1, 900, "pcmanfm", "Pcmanfm"};
    const ActiveWindow terminal{9, 777, "xterm", "XTerm"};
    const ActiveWindow editor{11, 778, "gedit", "Gedit"};
    // Ordinary window ids seen at the double-click; the cases compare `now` against them.
    const std::set<std::uint32_t> baseline{5, 9};
    struct Case {
        const char* name;
        std::set<std::uint32_t> now;
        std::optional<ActiveWindow> atDoubleClick;
        std::optional<ActiveWindow> active;
        DesktopWindowIdentity identity;
        bool toggles;
    };
    // A new id in `now` blocks the toggle; a missing one does not. With the pcmanfm identity the
    // file manager, or no window, in front confirms, while another application does not. With
    // bareRoot the front window must be the same one as at the double-click, and a window
    // appearing from none blocks.
    const Case cases[] = {
        {"the file manager in front, no new window", {5, 9}, desktop, desktop, pcmanfm, true},
        {"a new ordinary window", {5, 9, 12}, desktop, desktop, pcmanfm, false},
        {"a window was closed meanwhile", {5}, desktop, desktop, pcmanfm, true},
        {"another application came to the front", {5, 9}, desktop, editor, pcmanfm, false},
        {"no window in front", {5, 9}, desktop, std::nullopt, pcmanfm, true},
        {"the same window as at the double-click", {5, 9}, terminal, terminal, bareRoot, true},
        {"bare root: another window came forward", {5, 9}, terminal, editor, bareRoot, false},
        {"bare root: a window came forward from none", {5, 9}, std::nullopt, editor, bareRoot, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(confirmsToggle(baseline, c.now, c.atDoubleClick, c.active, c.identity), c.toggles);
    }
}

TEST(Confirmation, OrdinaryWindowsAreTheOnesMarkedSo) {
    const std::vector<ListedWindow> windows{appWindow(3, {}),
                                         desktopWindow(),
                                         {8, {}, ownPid, "zandle", "zandle", false, false},
                                         appWindow(4, {})};
    // Only the ids of windows with the last flag set come back: the desktop window and this
    // process's fence are both left out.
    EXPECT_EQ(ordinaryWindowIds(windows), (std::set<std::uint32_t>{3, 4}));
}

}  // namespace
}  // namespace zandle::desktopclick
