/*
 * Checks performFenceCommand, which applies a fence menu entry through the store. Commands the
 * store can do change the fence and return FollowUp::none. Rename, settings, portal and delete
 * leave the fence as it was and return the follow-up the caller must handle. It also checks that a
 * command for a removed fence changes nothing, and that converting a portal into a collection
 * keeps its files in place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Zandle/Fence/FenceMenuCommands.h"
#include "Zandle/Fence/FenceMenuModel.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

using FollowUp = FenceMenuFollowUp;

// value has the type of FenceMenuEntry::value, so a double, a sort order or a tint fits the same
// field.
struct Case {
    const char* name;
    FenceCommand command;
    decltype(FenceMenuEntry::value) value;
    FollowUp left;
    std::function<bool(const Fence&)> changedAsAsked;  // none: the fence stays as it was
};

// Built once as a function-local static and shared by both tests that loop over the cases.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"none", FenceCommand::none, {}, FollowUp::none, nullptr},
        {"rename", FenceCommand::rename, {}, FollowUp::rename, nullptr},
        {"roll up",
         FenceCommand::toggleCollapsed,
         {},
         FollowUp::none,
         [](const Fence& f) { return f.collapsed; }},
        {"icon size", FenceCommand::setIconSize, 96.0, FollowUp::none,
         [](const Fence& f) { return f.iconSize == 96.0; }},
        {"sort order", FenceCommand::setSortOrder, FenceSortOrder::name, FollowUp::none,
         [](const Fence& f) { return f.sortOrder == FenceSortOrder::name; }},
        {"tint", FenceCommand::setTint, FenceTint::amber, FollowUp::none,
         [](const Fence& f) { return f.tint == FenceTint::amber; }},
        {"corner radius", FenceCommand::setCornerRadius, 30.0, FollowUp::none,
         [](const Fence& f) { return f.cornerRadius == 30.0; }},
        {"opacity", FenceCommand::setOpacity, 0.35, FollowUp::none,
         [](const Fence& f) { return f.opacity == 0.35; }},
        {"clear glass",
         FenceCommand::toggleClearGlass,
         {},
         FollowUp::none,
         [](const Fence& f) { return f.clearGlass; }},
        {"settings", FenceCommand::openSettings, {}, FollowUp::openSettings, nullptr},
        {"portal", FenceCommand::makePortal, {}, FollowUp::makePortal, nullptr},
        {"delete", FenceCommand::deleteFence, {}, FollowUp::confirmDelete, nullptr},
    };
    return all;
}

FenceMenuEntry entryOf(const Case& c) {
    FenceMenuEntry entry;
    entry.command = c.command;
    entry.value = c.value;
    return entry;
}

// What the store can do, it does; what needs a window, a question or the application is left to
// the caller, with the fence as it was.
TEST(FenceMenuCommands, EachCommandChangesTheFenceOrSaysWhatIsLeft) {
    test::StoreFixture fx;
    for (const Case& c : cases()) {
        // Each case gets its own new fence, named after the case, so no change made by one case
        // carries into the next.
        const Fence before = *fx.store->fence(fx.addFence({100, 100, 300, 200}, c.name).id);
        EXPECT_EQ(performFenceCommand(*fx.store, before.id, entryOf(c)), c.left) << c.name;
        const std::optional<Fence> after = fx.store->fence(before.id);
        ASSERT_TRUE(after) << c.name;
        if (c.changedAsAsked)
            EXPECT_TRUE(c.changedAsAsked(*after)) << c.name;
        else
            EXPECT_EQ(*after, before) << c.name;
    }
}

// A menu may still be open when its fence goes (deleted from the settings window, say).
TEST(FenceMenuCommands, AFenceThatIsGoneChangesNothingAndLeavesNothing) {
    test::StoreFixture fx;
    fx.addFence({100, 100, 300, 200}, "Other");
    const Uuid gone = fx.addFence({500, 100, 300, 200}, "Gone").id;
    // The fence is removed before any command runs. The whole document is then compared, so no
    // case may touch the other fence or the settings either.
    fx.store->removeFenceKeepingFiles(gone);
    const FenceDocument before = fx.store->document();
    for (const Case& c : cases()) {
        EXPECT_EQ(performFenceCommand(*fx.store, gone, entryOf(c)), FollowUp::none) << c.name;
        EXPECT_EQ(fx.store->document(), before) << c.name;
    }
}

TEST(FenceMenuCommands, APortalTurnedIntoACollectionKeepsItsFilesWhereTheyAre) {
    test::StoreFixture fx;
    const Path folder = fx.folder / "Shown";
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.txt", "b.txt"}) test::writeText(folder / name, name);
    const Uuid id = fx.addFence({100, 100, 300, 200}, "Portal").id;
    // After the fence is made a portal onto the folder, events are run until both files show as
    // its items.
    fx.store->makePortalBlocking(id, folder);
    ASSERT_TRUE(
        test::runEventsUntil([&] { return fx.store->visibleItems(*fx.store->fence(id)).size() == 2; }));

    FenceMenuEntry convert;
    convert.command = FenceCommand::convertToCollection;
    EXPECT_EQ(performFenceCommand(*fx.store, id, convert), FollowUp::none);

    const Fence fence = *fx.store->fence(id);
    // After conversion the source is an item list rather than a folder, and every item must
    // resolve back to its file in the original folder.
    ASSERT_FALSE(fence.source.isFolder());
    ASSERT_NE(fence.source.itemList(), nullptr);
    std::set<Path> shown;
    for (const FenceItem& item : *fence.source.itemList())
        if (const auto url = fx.store->resolvedURL(item)) shown.insert(*url);
    EXPECT_EQ(shown, (std::set<Path>{folder / "a.txt", folder / "b.txt"}));
    // The file is still on disk where it was, so the conversion moved nothing.
    EXPECT_TRUE(std::filesystem::exists(folder / "a.txt"));
}

}  // namespace
}  // namespace zandle
