/*
 * Tests how desktop icon positions are matched against a drawn rectangle, and the collector that
 * moves matched desktop files into a fence's storage. desktopIconScreenPoint flips a desktop y
 * against the display height. desktopIconsInside keeps the absolute paths whose point falls in the
 * rectangle grown by 8 points. The fixture hands DesktopIconCollector a provider that returns the
 * test's positions and records how often and on which thread it ran. collect calls the provider
 * off the main thread, and its result reaches the store through the loop, so tests wait with
 * h.waitFor or run the loop before checking.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "ZandleCore/Desktop/DesktopIconCollector.h"
#include "ZandleCore/Files/BookmarkResolver.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Screen y is this height minus desktop y, so desktop y 100 becomes screen y 800.
constexpr double mainHeight = 900;

// The icon at desktop position (120, 100) is the screen point (120, 800) on a 900-high display.
struct InsideCase {
    const char* name;
    Rect drawn;
    bool collected;
};

}  // namespace

// The grown rectangle keeps its minimum edges and drops its maximum ones. x 128 grows to a left
// edge of 120, which holds the icon, while 129 does not. A right edge of 12 + 100 + 8 = 120
// excludes it, and 121 holds it. On y, 808 - 8 = 800 holds it, but 642 + 150 + 8 = 800 as the top
// excludes it.
TEST(DesktopIconsInside, GrownRectangleCountsItsMinimumEdgesOnly) {
    const std::vector<DesktopIconPosition> icons{{"/home/u/Desktop/report.pdf", 120, 100}};
    EXPECT_EQ(desktopIconScreenPoint(icons[0], mainHeight), (Point{120, 800}));
    const InsideCase cases[] = {
        {"well inside", {100, 700, 200, 150}, true},
        {"grown left edge exactly at the icon", {128, 700, 200, 150}, true},
        {"one point further right", {129, 700, 200, 150}, false},
        // 8 points of growth on the right too: the grown right edge (112 + 8 = 120) excludes it.
        {"grown right edge exactly at the icon", {12, 700, 100, 150}, false},
        {"grown right edge just past the icon", {13, 700, 100, 150}, true},
        {"grown bottom edge exactly at the icon", {100, 808, 200, 150}, true},
        {"grown top edge exactly at the icon", {100, 642, 200, 150}, false},
    };
    for (const InsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopIconsInside(icons, c.drawn, mainHeight).size(), c.collected ? 1u : 0u);
    }
}

TEST(DesktopIconsInside, SkipsEntriesWithoutAPathAndKeepsTheOrderFound) {
    const std::vector<DesktopIconPosition> icons{
        {"/d/b.txt", 150, 120},       {"", 150, 120},         {"relative.txt", 150, 120},
        {"/d/outside.txt", 900, 120}, {"/d/a.txt", 130, 110},
    };
    EXPECT_EQ(desktopIconsInside(icons, {100, 700, 200, 150}, mainHeight),
              (std::vector<Path>{"/d/b.txt", "/d/a.txt"}));
    EXPECT_TRUE(desktopIconsInside({}, {100, 700, 200, 150}, mainHeight).empty());
}

namespace {

// A store with a fence drawn at (100, 700, 200, 150) on a 900-high display, and a desktop file
// manager whose icon places the test sets.
class DesktopIconCollectorTest : public ::testing::Test {
protected:
    StoreHarness h;
    Fence fence = h.addCollection("新围栏");
    std::vector<DesktopIconPosition> positions;
    // Both fields are atomic because the provider writes them on another thread while the test
    // reads them on the main thread.
    std::atomic<int> asked{0};
    std::atomic<std::thread::id> askedOn{};
    // Declared after the members its provider reads, so it is destroyed, and its work joined,
    // before they go.
    DesktopIconCollector collector{[this] {
                                       askedOn = std::this_thread::get_id();
                                       ++asked;
                                       return positions;
                                   },
                                   h.loop};
    const Rect drawn{100, 700, 200, 150};

    fs::path storage() const { return h.store->itemsDirectory(fence.id); }
    std::vector<Path> itemPaths() const {
        std::vector<Path> paths;
        for (const FenceItem& item : h.items(fence.id))
            paths.push_back(h.store->resolvedURL(item).value_or(Path{}));
        return paths;
    }
};

}  // namespace

TEST_F(DesktopIconCollectorTest, MovesTheFilesInsideIntoTheFencesStorage) {
    writeText(h.desktop / "inside.txt", "in");
    writeText(h.desktop / "edge.pdf", "edge");
    writeText(h.desktop / "outside.txt", "out");
    positions = {{h.desktop / "inside.txt", 150, 120},
                 {h.desktop / "edge.pdf", 92, 108},  // (92, 792): on the grown corner
                 {h.desktop / "outside.txt", 600, 120}};
    collector.collect(drawn, mainHeight, h.store, fence.id);
    // Only the first two positions fall inside the grown rectangle, so two items mean the
    // collection is complete.
    ASSERT_TRUE(h.waitFor([&] { return h.items(fence.id).size() == 2; }));
    EXPECT_NE(askedOn.load(), std::this_thread::get_id());  // the file manager is asked off the main thread
    EXPECT_EQ(itemPaths(), (std::vector<Path>{storage() / "inside.txt", storage() / "edge.pdf"}));
    for (const FenceItem& item : h.items(fence.id)) EXPECT_TRUE(item.managed);
    EXPECT_EQ(readText(storage() / "inside.txt"), "in");
    EXPECT_FALSE(entryExists(h.desktop / "inside.txt"));
    EXPECT_FALSE(entryExists(h.desktop / "edge.pdf"));
    EXPECT_TRUE(entryExists(h.desktop / "outside.txt"));
}

TEST_F(DesktopIconCollectorTest, AFileAlreadyInTheFenceIsNotAddedTwice) {
    writeText(h.desktop / "kept.txt", "k");
    h.store->addItemsBlocking({h.desktop / "kept.txt"}, fence.id, true);
    ASSERT_EQ(h.items(fence.id).size(), 1u);
    // The file manager still shows it (for example from a stale place file), now in storage.
    writeText(h.desktop / "new.txt", "n");
    // kept.txt is now reported from storage, the path the fence already holds.
    positions = {{storage() / "kept.txt", 150, 120}, {h.desktop / "new.txt", 160, 120}};
    collector.collect(drawn, mainHeight, h.store, fence.id);
    ASSERT_TRUE(h.waitFor([&] { return h.items(fence.id).size() >= 2; }));
    // Running the loop a little longer lets a wrongly duplicated kept.txt arrive as a third item
    // before the check.
    h.loop->runFor(50ms);
    EXPECT_EQ(itemPaths(), (std::vector<Path>{storage() / "kept.txt", storage() / "new.txt"}));
}

TEST_F(DesktopIconCollectorTest, NothingInsideChangesNothing) {
    writeText(h.desktop / "far.txt", "f");
    positions = {{h.desktop / "far.txt", 1000, 600}};
    bool changed = false;
    auto subscription = h.store->observeChanges([&] { changed = true; });
    collector.collect(drawn, mainHeight, h.store, fence.id);
    // Waiting for one call of the provider proves the collection ran. The extra loop time then
    // lets any late store change reach the observer.
    ASSERT_TRUE(h.waitFor([&] { return asked.load() == 1; }));
    h.loop->runFor(100ms);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(entryExists(h.desktop / "far.txt"));
}

TEST_F(DesktopIconCollectorTest, AResultArrivingAfterTheCollectorIsGoneAddsNothing) {
    writeText(h.desktop / "late.txt", "l");
    {
        DesktopIconCollector collector{
            [&] {
                return std::vector<DesktopIconPosition>{{h.desktop / "late.txt", 150, 120}};
            },
            h.loop};
        collector.collect({100, 700, 200, 150}, mainHeight, h.store, fence.id);
    }  // joined here: the result is queued on the main loop but its owner is gone
    // Running the loop delivers the queued result, which must add nothing and leave late.txt on
    // the desktop.
    h.loop->runFor(100ms);
    EXPECT_TRUE(h.items(fence.id).empty());
    EXPECT_TRUE(entryExists(h.desktop / "late.txt"));
}
