/*
 * Saving a layout snapshot records each fence's frame, collapsed state and z-rank in maps keyed by
 * fence id, and appends the snapshot to the document's settings list. Restoring writes those three
 * values back onto fences that still exist, and deleting removes the snapshot. Separately, unnamed
 * snapshots are named by their local save time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ZandleCore/Runtime/IsoDate.h"
#include "ZandleCore/Store/SnapshotName.h"
#include "tests/core/support/StoreFixture.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;
using test::makeFence;

class LayoutSnapshotTest : public ::testing::Test, public test::StoreFixture {
protected:
    void SetUp() override { open(); }
    // Adding renumbers every rank, so ranks are set once all fences are in.
    Fence add(const char* title, StoredRect frame, bool collapsed) {
        Fence f = makeFence(title);
        f.frame = frame;
        f.collapsed = collapsed;
        return store->addFence(f);
    }
    void setRank(const Fence& f, std::int64_t z) {
        store->updateFence(f.id, [&](Fence& x) { x.zIndex = z; });
    }
};

TEST(SnapshotName, TimeTextIsLocalMonthDayHourMinute) {
    // setenv may overwrite the text that getenv's pointer refers to, so it is copied first. Null
    // is kept apart from empty so that an unset TZ is unset again afterwards.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    // 01:05 UTC on 3 March is 09:05 in Shanghai.
    EXPECT_EQ(snapshotTimeText(*parseIsoDate("2025-03-03T01:05:00Z")), "03-03 09:05");
    // 16:59:59 UTC plus eight hours is 00:59:59 on the next day, which is also in the next year;
    // seconds are dropped, giving 01-01 00:59.
    EXPECT_EQ(snapshotTimeText(*parseIsoDate("2025-12-31T16:59:59Z")), "01-01 00:59");
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(LayoutSnapshotTest, SaveCapturesFramesRollUpAndRanks) {
    const Fence a = add("A", {10, 20, 300, 200}, false);
    const Fence b = add("B", {400, 20, 300, 30}, true);
    setRank(a, 2);
    setRank(b, 7);
    // Without a name the snapshot is named by its save time in the local zone, worked out here
    // from UTC + 8 hours.
    struct ShanghaiTime {
        std::optional<std::string> previous;
        // A scoped guard, so TZ is restored even when the ASSERT below ends the test early.
        ShanghaiTime() {
            if (const char* tz = std::getenv("TZ")) previous = tz;
            ::setenv("TZ", "Asia/Shanghai", 1);
            ::tzset();
        }
        ~ShanghaiTime() {
            if (previous)
                ::setenv("TZ", previous->c_str(), 1);
            else
                ::unsetenv("TZ");
            ::tzset();
        }
    } zone;
    const auto before = std::chrono::system_clock::now();
    const LayoutSnapshot s = store->saveLayoutSnapshot();
    const auto after = std::chrono::system_clock::now();
    EXPECT_GE(s.date, before);
    EXPECT_LE(s.date, after);
    // Builds the expected name without the local-time code: the saved instant is shifted by eight
    // hours and read as UTC, so 01:05 UTC becomes 09:05. tm_mon counts from zero, hence the +1.
    const std::time_t shanghai = std::chrono::system_clock::to_time_t(s.date) + 8 * 3600;
    std::tm clock{};
    ::gmtime_r(&shanghai, &clock);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%02d-%02d %02d:%02d", clock.tm_mon + 1, clock.tm_mday,
                  clock.tm_hour, clock.tm_min);
    EXPECT_EQ(s.name, expected);
    EXPECT_EQ(s.frames,
              (std::map<Uuid, StoredRect>{{a.id, {10, 20, 300, 200}}, {b.id, {400, 20, 300, 30}}}));
    EXPECT_EQ(s.collapsed, (std::map<Uuid, bool>{{a.id, false}, {b.id, true}}));
    EXPECT_EQ(s.zIndexes, (std::map<Uuid, std::int64_t>{{a.id, 2}, {b.id, 7}}));

    // An explicit empty string is kept as the name instead of falling back to the time text.
    const LayoutSnapshot named = store->saveLayoutSnapshot(std::string());
    EXPECT_EQ(named.name, "");
    const auto& list = store->document().settings.layoutSnapshots;
    ASSERT_EQ(list.size(), 2u);
    // Snapshots are appended in save order, and the stored first one equals what save returned.
    EXPECT_EQ(list[0], s);
    EXPECT_EQ(list[1].id, named.id);
}

TEST_F(LayoutSnapshotTest, EmptyDocumentGivesEmptyMaps) {
    const LayoutSnapshot s = store->saveLayoutSnapshot("x");
    EXPECT_TRUE(s.frames.empty() && s.collapsed.empty() && s.zIndexes.empty());
}

TEST_F(LayoutSnapshotTest, RestoreAppliesOnlyToFencesItKnows) {
    const Fence a = add("A", {10, 20, 300, 200}, true);
    const Fence gone = add("Gone", {0, 0, 200, 140}, false);
    setRank(a, 2);
    store->updateFence(a.id, [](Fence& f) { f.expandedHeight = 250; });
    const LayoutSnapshot s = store->saveLayoutSnapshot();

    store->updateFence(a.id, [](Fence& f) {
        f.frame = {500, 500, 250, 250};
        f.collapsed = false;
        f.zIndex = 9;
        f.expandedHeight = 111;
        f.title = "renamed";
    });
    store->removeFenceKeepingFiles(gone.id);
    const Fence later = add("Later", {700, 700, 220, 150}, false);

    // Only frame, collapsed and zIndex are written back. The removed fence is not recreated and
    // the fence added later keeps its own frame, so the count stays at two.
    store->restoreLayoutSnapshot(s.id);
    const Fence restored = *store->fence(a.id);
    EXPECT_EQ(restored.frame, (StoredRect{10, 20, 300, 200}));
    EXPECT_TRUE(restored.collapsed);
    EXPECT_EQ(restored.zIndex, 2);
    EXPECT_EQ(restored.expandedHeight, 111);  // not part of a snapshot
    EXPECT_EQ(restored.title, "renamed");
    EXPECT_FALSE(store->fence(gone.id));
    EXPECT_EQ(store->fence(later.id)->frame, (StoredRect{700, 700, 220, 150}));
    EXPECT_EQ(store->document().fences.size(), 2u);
}

TEST_F(LayoutSnapshotTest, UnknownIdsRestoreNothingAndDeleteNothingButStillSave) {
    add("A", {10, 20, 300, 200}, false);
    const LayoutSnapshot s = store->saveLayoutSnapshot();
    store->saveNow();
    // Flushing the earlier save and letting the loop run leaves no pending work, so the
    // pendingCount checks below see only what restore and delete schedule.
    store->waitForSaves();
    loop->runFor(500ms);
    int signals = 0;
    Subscription sub = store->observeChanges([&] { ++signals; });
    // An unknown id changes nothing: no change signal and no save queued.
    store->restoreLayoutSnapshot(Uuid::random());
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(loop->pendingCount(), 0u);

    // Deleting an unknown id leaves the list as it was but still queues a save.
    store->deleteLayoutSnapshot(Uuid::random());
    EXPECT_EQ(store->document().settings.layoutSnapshots.size(), 1u);
    EXPECT_GT(loop->pendingCount(), 0u);

    store->deleteLayoutSnapshot(s.id);
    EXPECT_TRUE(store->document().settings.layoutSnapshots.empty());
}

}  // namespace
}  // namespace zandle
