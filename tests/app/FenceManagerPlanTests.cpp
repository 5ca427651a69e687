/*
 * Checks the window-free planning functions of FenceManagerPlan. reconcile compares the document's
 * fences and wanted ids against the ids that already have windows, and returns which windows to
 * create and which to remove. watched yields a value that changes only with fence ids, their order
 * or the hidden flag. clampChanges returns new frames for fences out of reach of the given
 * screens. nextNewFenceFrame places a new fence.
 */
#include <gtest/gtest.h>

#include "Zandle/Fence/FenceManagerPlan.h"
#include "ZandleCore/Model/FenceDocument.h"

namespace zandle {
namespace {

// Gives each fence a fresh random id, so ranks can repeat on purpose to test how ties are ordered.
Fence fence(std::int64_t z, Rect frame = {100, 100, 300, 200}) {
    Fence f;
    f.id = Uuid::random();
    f.zIndex = z;
    f.frame = StoredRect(frame);
    return f;
}

TEST(FenceManagerPlan, CreatesMissingWindowsByRankAndRemovesVanishedOnes) {
    const Fence a = fence(2), b = fence(0), c = fence(1), d = fence(0);
    const Uuid gone = Uuid::random();
    // The arguments are the fences, the ids wanted, and the ids that already have windows. c has a
    // window and gone is not in the document, so b and d (rank 0, in document order) and then a
    // (rank 2) are created, and gone is removed.
    const auto plan = FenceManagerPlan::reconcile({a, b, c, d}, {a.id, b.id, c.id, d.id}, {c.id, gone});
    EXPECT_EQ(plan.create, (std::vector<Uuid>{b.id, d.id, a.id}));  // equal ranks keep document order
    EXPECT_EQ(plan.remove, (std::vector<Uuid>{gone}));
}

TEST(FenceManagerPlan, ReorderedIdsCreateNothing) {
    const Fence a = fence(0), b = fence(1);
    const auto plan = FenceManagerPlan::reconcile({b, a}, {b.id, a.id}, {a.id, b.id});
    EXPECT_TRUE(plan.create.empty());
    EXPECT_TRUE(plan.remove.empty());
}

TEST(FenceManagerPlan, AnIdTheStoreDoesNotKnowGetsNoWindowButKeepsAnExistingOne) {
    const Fence a = fence(0);
    const Uuid unknown = Uuid::random();
    // unknown is wanted and already has a window but has no fence in the store, so no window is
    // created for it and its existing one is not removed.
    const auto plan = FenceManagerPlan::reconcile({a}, {a.id, unknown}, {unknown});
    EXPECT_EQ(plan.create, (std::vector<Uuid>{a.id}));
    EXPECT_TRUE(plan.remove.empty());
}

TEST(FenceManagerPlan, WatchedChangesOnlyWithIdsOrHiddenFlag) {
    FenceDocument doc;
    doc.fences = {fence(0), fence(1)};
    const auto before = FenceManagerPlan::watched(doc);
    doc.fences[0].title = "moved";
    doc.fences[0].frame.x = 999;
    EXPECT_EQ(FenceManagerPlan::watched(doc), before);
    std::swap(doc.fences[0], doc.fences[1]);
    EXPECT_NE(FenceManagerPlan::watched(doc), before);
    std::swap(doc.fences[0], doc.fences[1]);
    doc.settings.fencesHidden = true;
    EXPECT_NE(FenceManagerPlan::watched(doc), before);
}

TEST(FenceManagerPlan, ClampMovesOnlyUnreachableFences) {
    const Fence visible = fence(0, {100, 100, 300, 200});
    const Fence offScreen = fence(1, {3000, 100, 300, 200});  // its display was unplugged
    const auto changes = FenceManagerPlan::clampChanges({visible, offScreen}, {{0, 0, 1440, 900}});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].id, offScreen.id);
    EXPECT_TRUE(changes[0].frame.intersects({0, 0, 1440, 900}));
    EXPECT_EQ(changes[0].frame.size(), (Size{300, 200}));
    EXPECT_TRUE(FenceManagerPlan::clampChanges({offScreen}, {}).empty());
}

// Only the title bar moves a fence, so a fence whose top edge is above the screens below it is
// out of reach even when most of it shows.
TEST(FenceManagerPlan, ClampBringsTheTitleBarBelowTheTop) {
    struct Case {
        const char* name;
        Rect frame;
        std::vector<Rect> screens;
        std::optional<Rect> expected;  // absent: left alone
    };
    const Rect main{0, 0, 1440, 900};
    const Rect tallRight{1440, 0, 1000, 1400};
    // Frames count up from the bottom, so a fence's top edge is y plus height. At {100, 710, 300,
    // 200} the top is 910, above the 900 of main, so the fence moves to y 700. A fence off every
    // screen goes to x 40, with y = 900 − 60 − 200 = 640.
    const Case cases[] = {
        {"fully shown", {100, 100, 300, 200}, {main}, std::nullopt},
        {"top at the very top", {100, 700, 300, 200}, {main}, std::nullopt},
        {"title bar just above", {100, 710, 300, 200}, {main}, Rect{100, 700, 300, 200}},
        {"only the bottom strip shows", {100, 860, 300, 200}, {main}, Rect{100, 700, 300, 200}},
        {"far above, off every screen", {100, 5000, 300, 200}, {main}, Rect{40, 640, 300, 200}},
        {"taller than the screen", {100, -500, 300, 1600}, {main}, Rect{100, -700, 300, 1600}},
        {"above the short screen, under the tall one's top",
         {1300, 1000, 300, 200},
         {main, tallRight},
         std::nullopt},
        {"above the short screen only", {200, 1000, 300, 200}, {main, tallRight}, Rect{200, 700, 300, 200}},
        {"saved at (-3000, 4000)", {-3000, 4000, 400, 300}, {main}, Rect{40, 540, 400, 300}},
    };
    for (const Case& c : cases) {
        const Fence f = fence(0, c.frame);
        const auto changes = FenceManagerPlan::clampChanges({f}, c.screens);
        if (!c.expected) {
            EXPECT_TRUE(changes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(changes.size(), 1u) << c.name;
        EXPECT_EQ(changes[0].frame, *c.expected) << c.name;
    }
}

TEST(FenceManagerPlan, NewFenceFramePlacement) {
    const Rect visibleFrame{0, 0, 1440, 875};
    const Rect first = FenceManagerPlan::nextNewFenceFrame({}, visibleFrame, {360, 260});
    // The first frame sits 60 from the right and 80 from the top: x = 1440 − 60 − 360 = 1020, y =
    // 875 − 80 − 260 = 535.
    EXPECT_EQ(first, (Rect{1440 - 60 - 360, 875 - 80 - 260, 360, 260}));
    Fence existing = fence(0, first);
    existing.collapsed = true;  // a rolled-up fence still takes its full frame
    const Rect second = FenceManagerPlan::nextNewFenceFrame({existing}, visibleFrame, {360, 260});
    EXPECT_NE(second, first);
    // With no visible frame, the result equals what the same rule gives for a 1440 by 900 area:
    // 1440 − 60 − 400 = 980 and 900 − 80 − 300 = 520.
    EXPECT_EQ(FenceManagerPlan::nextNewFenceFrame({}, std::nullopt, {400, 300}), (Rect{980, 520, 400, 300}));
}

}  // namespace
}  // namespace zandle
