/*
 * Tests FenceStore's saving and loading of fences.json and its in-memory fence operations. Each
 * test opens a store with the fixture's open(), drives the fixture's event loop so that delayed
 * saves can run, and resets the fixture's store to close it before reopening. Disk writes are told
 * apart by comparing versionOf snapshots, and unreadable documents are traced through
 * setAsideFiles. The later tests cover rank numbering, appearance clamping, clean-desktop mode,
 * observer timing and removal by id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "ZandleCore/Model/DocumentJson.h"
#include "tests/core/support/StoreFixture.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;
using test::makeFence;
using test::readText;
using test::writeText;

// Identifies one write of a file: every save renames a new file into place.
struct FileVersion {
    // A missing file reports inode 0 and ctime -1, so a file that appears after being absent
    // counts as a new version.
    ino_t inode = 0;
    long long ctimeNs = -1;
    bool operator==(const FileVersion&) const = default;
};
// Returns the default FileVersion when stat fails. Otherwise the change time becomes one
// nanosecond count: 2 s and 5 ns give 2000000005.
FileVersion versionOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

// Finds every renamed-aside copy by its "fences.json.unreadable-" prefix alone, so any suffix
// after it matches.
std::vector<std::filesystem::path> setAsideFiles(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename().string().starts_with("fences.json.unreadable-"))
            found.push_back(entry.path());
    return found;
}

// Supplies loop, directory, folders, root, the owning store pointer and open() to every test below
// through StoreFixture.
class FenceStoreTest : public ::testing::Test, public test::StoreFixture {};

// Even 600 ms of loop time, past the roughly half-second save delay measured below, must not
// create fences.json or any set-aside file.
TEST_F(FenceStoreTest, EmptyDirectoryGivesTheDefaultDocumentAndWritesNothing) {
    FenceStore& store = open();
    EXPECT_EQ(store.document(), FenceDocument{});
    EXPECT_EQ(store.fileURL(), directory / "fences.json");
    loop->runFor(600ms);
    EXPECT_FALSE(std::filesystem::exists(store.fileURL()));
    EXPECT_TRUE(setAsideFiles(directory).empty());
}

// With no directory argument, the store puts itself under data/Zandle in the fixture root and
// creates that folder.
TEST_F(FenceStoreTest, DefaultDirectoryIsUnderTheDataHome) {
    store = FenceStore::create(loop, folders);
    EXPECT_EQ(store->directory(), root / "data" / "Zandle");
    EXPECT_TRUE(std::filesystem::is_directory(store->directory()));
}

// saveNow and then waitForSaves make sure the write has finished before the store is released, so
// reopening must read back both the fence and the settings change.
TEST_F(FenceStoreTest, LoadsWhatItSaved) {
    FenceStore& first = open();
    first.addFence(makeFence("A", 4));
    first.updateSettings([](AppSettings& s) { s.globalIconSize = 80; });
    first.saveNow();
    first.waitForSaves();
    const FenceDocument saved = first.document();
    store.reset();
    EXPECT_EQ(open().document(), saved);
}

TEST_F(FenceStoreTest, UnreadableDocumentIsSetAsideBeforeTheFirstSave) {
    // Each string must be rejected when decoded. The store then starts from the default document
    // and leaves the file as it was until something changes.
    const std::string cases[] = {
        "{ not json",
        R"({"version": 1, "settings": {}, "fences": [{"id": "x"}]})",
        R"({"version": 1, "settings": {"layoutSnapshots": [{"id": "44444444-4444-4444-8444-444444444444",
            "name": "n", "date": "2024-05-01T08:30:00.25Z", "frames": {}, "collapsed": {}, "zIndexes": {}}]}, "fences": []})",
        R"({"version": 1, "settings": {}, "fences": [{"id": "11111111-1111-4111-8111-111111111111", "title": "t",
            "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "collapsed": false, "tint": "red",
            "source": {"kind": "items", "items": []}}]})",
    };
    // A fresh directory for each round keeps set-aside copies from earlier cases out of the count.
    for (const auto& bad : cases) {
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        writeText(directory / "fences.json", bad);
        FenceStore& store = open();
        EXPECT_EQ(store.document(), FenceDocument{}) << bad;
        loop->runFor(50ms);
        EXPECT_EQ(readText(store.fileURL()), bad) << "nothing is written before the first change";

        // The first change makes a save. Before writing, the store moves the bad file aside,
        // leaving exactly one copy with the old bytes and a fences.json that decodes to the single
        // new fence.
        store.addFence(makeFence("new"));
        loop->runUntil([&] { return readText(store.fileURL()) != bad; }, 2s);
        const auto aside = setAsideFiles(directory);
        ASSERT_EQ(aside.size(), 1u) << bad;
        EXPECT_EQ(readText(aside[0]), bad);
        const auto reread = decodeDocument(readText(store.fileURL()));
        ASSERT_TRUE(reread.document);
        EXPECT_EQ(reread.document->fences.size(), 1u);

        // Later saves write over our own document only.
        store.saveNow();
        store.waitForSaves();
        EXPECT_EQ(setAsideFiles(directory).size(), 1u);
        // The local reference shadows the fixture's store, so the owner is reset through this-> to
        // close the store before the next round opens it again.
        this->store.reset();
    }
}

// Three title edits made within about 100 ms must lead to a single write, 400 to 700 ms after the
// last edit, and that write holds the last title.
TEST_F(FenceStoreTest, ABurstOfChangesLeadsToOneWriteAboutHalfASecondLater) {
    FenceStore& store = open();
    const Fence fence = store.addFence(makeFence("A"));
    store.saveNow();
    store.waitForSaves();
    loop->runFor(500ms);  // let the save of addFence pass
    const auto path = store.fileURL();
    FileVersion seen = versionOf(path);

    // Both the start time and the last-edit time are taken on the loop's clock, the same clock
    // used to record the write.
    const auto start = loop->now();
    store.updateFence(fence.id, [](Fence& f) { f.title = "1"; });
    loop->runFor(50ms);
    store.updateFence(fence.id, [](Fence& f) { f.title = "2"; });
    loop->runFor(50ms);
    const auto last = loop->now();
    store.updateFence(fence.id, [](Fence& f) { f.title = "3"; });

    // The write lands from the writer thread, which wakes no loop: look every few milliseconds.
    std::vector<EventLoop::Clock::time_point> writes;
    // Polls for 1.5 s in 5 ms steps and records the loop time whenever the version changes, so the
    // time of the write is known to within about one step.
    for (const auto end = loop->now() + 1500ms; loop->now() < end;) {
        loop->runFor(5ms);
        if (const auto v = versionOf(path); !(v == seen)) {
            seen = v;
            writes.push_back(loop->now());
        }
    }
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_LT(last - start, 150ms);
    EXPECT_GE(writes[0] - last, 400ms);
    EXPECT_LT(writes[0] - last, 700ms);
    EXPECT_EQ(decodeDocument(readText(path)).document->fences[0].title, "3");
}

// Releasing the store before its delayed save fires must cancel that save: 600 ms later still no
// file exists.
TEST_F(FenceStoreTest, ReleasedStoreDropsItsPendingSave) {
    FenceStore& store = open();
    store.addFence(makeFence("A"));
    this->store.reset();
    loop->runFor(600ms);
    EXPECT_FALSE(std::filesystem::exists(directory / "fences.json"));
}

// A NaN width makes encoding fail. The earlier file must stay byte for byte, not be replaced or
// emptied.
TEST_F(FenceStoreTest, DocumentThatCannotBeEncodedIsNotWritten) {
    FenceStore& store = open();
    const Fence fence = store.addFence(makeFence("A"));
    store.saveNow();
    store.waitForSaves();
    const std::string before = readText(store.fileURL());
    store.updateFence(fence.id, [](Fence& f) { f.frame.width = NAN; });
    store.saveNow();
    store.waitForSaves();
    EXPECT_EQ(readText(store.fileURL()), before);
}

// addFence renumbers ranks from 0 upward in rank order, and ties keep list order. With A=5, B=2,
// C=2 and D=0, the order by rank is D, B, C, A, giving 0, 1, 2, 3. The updates put back the ranks
// that the earlier adds had renumbered.
TEST_F(FenceStoreTest, AddFenceRenumbersRanksButKeepsListOrder) {
    FenceStore& store = open();
    const Fence a = store.addFence(makeFence("A", 5));
    Fence b = makeFence("B", 2), c = makeFence("C", 2);
    // Bring the ranks to [5, 2, 2] as stored, then add D with rank 0.
    store.addFence(b);
    store.addFence(c);
    store.updateFence(a.id, [](Fence& f) { f.zIndex = 5; });
    store.updateFence(b.id, [](Fence& f) { f.zIndex = 2; });
    store.updateFence(c.id, [](Fence& f) { f.zIndex = 2; });
    const Fence d = makeFence("D", 0);
    const Fence returned = store.addFence(d);
    EXPECT_EQ(returned.zIndex, 0);
    std::vector<std::pair<std::string, std::int64_t>> got;
    for (const auto& f : store.document().fences) got.emplace_back(f.title, f.zIndex);
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::int64_t>>{{"A", 3}, {"B", 1}, {"C", 2}, {"D", 0}}));
}

// bringToFront uses the highest rank plus one, even for a fence already on top: B goes from 3 to
// 4, then A goes to 5.
TEST_F(FenceStoreTest, BringToFrontGoesAboveTheHighestRankEvenWhenAlreadyThere) {
    FenceStore& store = open();
    const Fence a = store.addFence(makeFence("A"));
    const Fence b = store.addFence(makeFence("B"));
    store.updateFence(b.id, [](Fence& f) { f.zIndex = 3; });
    store.bringToFront(b.id);
    EXPECT_EQ(store.fence(b.id)->zIndex, 4);
    store.bringToFront(a.id);
    EXPECT_EQ(store.fence(a.id)->zIndex, 5);
    EXPECT_EQ(store.document().fences[0].id, a.id);  // list order unchanged
}

// A pendingCount of 0 shows that none of these calls on an unknown id scheduled a save timer.
TEST_F(FenceStoreTest, OperationsOnAnUnknownFenceChangeNothingAndScheduleNoSave) {
    FenceStore& store = open();
    store.addFence(makeFence("A"));
    store.saveNow();
    store.waitForSaves();
    loop->runFor(500ms);
    const FenceDocument before = store.document();
    int signals = 0;
    Subscription sub = store.observeChanges([&] { ++signals; });
    const Uuid unknown = Uuid::random();
    store.bringToFront(unknown);
    store.updateFence(unknown, [](Fence& f) { f.title = "x"; });
    store.updateAppearance(unknown, 0.5, 10.0, true);
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(loop->pendingCount(), 0u);
    EXPECT_EQ(store.document(), before);

    // Removing an unknown fence still announces a change and saves.
    store.removeFenceKeepingFiles(unknown);
    EXPECT_GT(signals, 0);
    EXPECT_EQ(store.document(), before);
    EXPECT_GT(loop->pendingCount(), 0u);
}

// Opacity is clamped to between 0.2 and 1.0 and the radius to between 4 and 48. Negative values
// and NaN fall to the low bound. Every case changes the same fence, so each expectation checks the
// fence's stored state.
TEST_F(FenceStoreTest, UpdateAppearanceClampsLowThenHigh) {
    FenceStore& store = open();
    const Fence f = store.addFence(makeFence("A"));
    const struct {
        std::optional<double> opacity, radius;
        double wantOpacity, wantRadius;
    } cases[] = {
        {0.05, 2, 0.2, 4}, {1.7, 100, 1.0, 48}, {0.2, 4, 0.2, 4}, {0.55, 20.5, 0.55, 20.5},
        {-1, -1, 0.2, 4},  {NAN, NAN, 0.2, 4},  // a NaN would make every later save fail
    };
    for (const auto& c : cases) {
        store.updateAppearance(f.id, c.opacity, c.radius, std::nullopt);
        EXPECT_EQ(store.fence(f.id)->opacity, c.wantOpacity);
        EXPECT_EQ(store.fence(f.id)->cornerRadius, c.wantRadius);
    }
    // Turning clearGlass on leaves opacity at the 0.2 set by the last case.
    store.updateAppearance(f.id, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(store.fence(f.id)->clearGlass);
    EXPECT_EQ(store.fence(f.id)->opacity, 0.2);

    store.saveNow();

    store.waitForSaves();
    loop->runFor(500ms);
    const Fence before = *store.fence(f.id);
    // A call with every value nullopt changes nothing on a known fence, yet it still schedules a
    // save, unlike the unknown-fence calls in the earlier test.
    store.updateAppearance(f.id, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(*store.fence(f.id), before);
    EXPECT_GT(loop->pendingCount(), 0u) << "a save is still scheduled";
}

// Entering clean mode hides the fences and the real icons and records in realIconsHiddenByClean
// whether clean mode did the hiding. Leaving shows the icons again only when that flag is set, so
// icons that were hidden beforehand stay hidden.
TEST_F(FenceStoreTest, CleanDesktopRestoresOnlyWhatItHid) {
    const struct {
        bool iconsHiddenBefore;
        bool iconsHiddenAfterLeaving;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        FenceStore& store = open();
        store.updateSettings([&](AppSettings& s) { s.hideRealDesktopIcons = c.iconsHiddenBefore; });

        // toggleCleanDesktop returns the new value of cleanModeActive.
        EXPECT_TRUE(store.toggleCleanDesktop());
        const AppSettings in = store.document().settings;
        EXPECT_TRUE(in.cleanModeActive);
        EXPECT_TRUE(in.fencesHidden);
        EXPECT_TRUE(in.hideRealDesktopIcons);
        EXPECT_EQ(in.realIconsHiddenByClean, !c.iconsHiddenBefore);

        EXPECT_FALSE(store.toggleCleanDesktop());
        const AppSettings out = store.document().settings;
        EXPECT_FALSE(out.cleanModeActive);
        EXPECT_FALSE(out.fencesHidden);
        EXPECT_EQ(out.hideRealDesktopIcons, c.iconsHiddenAfterLeaving);
        EXPECT_FALSE(out.realIconsHiddenByClean);
        this->store.reset();
    }
}

// Both kinds of handler run inside updateFence and addFence, before those calls return, so they
// already read the new state.
TEST_F(FenceStoreTest, ObserversSeeTheNewValueSynchronously) {
    FenceStore& store = open();
    const Fence f = store.addFence(makeFence("A"));
    std::vector<std::string> seenInChange, seenInDocumentChange;
    Subscription a = store.observeChanges([&] { seenInChange.push_back(store.fence(f.id)->title); });
    Subscription b = store.observeDocumentChanges(
        [&](const DocumentChange&) { seenInDocumentChange.push_back(store.fence(f.id)->title); });
    store.updateFence(f.id, [](Fence& x) { x.title = "B"; });
    // The mutation and the touch each send the change signal; the document change goes out once.
    EXPECT_EQ(seenInChange, (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(seenInDocumentChange, (std::vector<std::string>{"B"}));

    // A fence that was just added can be read from inside the handler.
    bool foundNew = false;
    const Fence g = makeFence("G");
    Subscription c = store.observeDocumentChanges(
        [&](const DocumentChange&) { foundNew = store.fence(g.id).has_value(); });
    store.addFence(g);
    EXPECT_TRUE(foundNew);
}

// addFence accepts a second record with the same id. Removing that id takes both records, leaving
// only B.
TEST_F(FenceStoreTest, RemoveFenceTakesEveryRecordWithThatId) {
    FenceStore& store = open();
    const Fence a = store.addFence(makeFence("A"));
    const Fence b = store.addFence(makeFence("B"));
    Fence twin = a;
    twin.title = "A twin";
    store.addFence(twin);
    store.removeFenceKeepingFiles(a.id);
    ASSERT_EQ(store.document().fences.size(), 1u);
    EXPECT_EQ(store.document().fences[0].id, b.id);
    EXPECT_FALSE(store.fence(a.id));
}

}  // namespace
}  // namespace zandle
