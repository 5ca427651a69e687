#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "tests/core/support/CaseNames.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

// The kernel's own list of the shared inotify instance's watches.
int kernelWatchCount() {
    const int fd = FolderWatcher::sharedNotificationFd();
    if (fd < 0) return 0;
    std::ifstream in("/proc/self/fdinfo/" + std::to_string(fd));
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        if (line.starts_with("inotify wd:")) ++count;
    return count;
}

struct Counter {
    std::shared_ptr<EventLoop> loop;
    int calls = 0;
    bool allOnMain = true;
    std::function<void()> callback() {
        return [this] {
            ++calls;
            allOnMain = allOnMain && loop->isCurrent();
        };
    }
};

// Waits until the watcher's opening step has run (fd set) by the event loop's clock.
bool waitOpened(EventLoop& loop, const FolderWatcher& watcher) {
    return runUntilTicking(loop, [&] { return watcher.fd() >= 0; });
}

// One change made in (or to) the watched folder.
struct FolderChange {
    const char* name;
    std::function<void(const fs::path& root)> change;
};
void PrintTo(const FolderChange& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

class FolderWatcherEventsTest : public ::testing::TestWithParam<FolderChange> {};

TEST_P(FolderWatcherEventsTest, EachChangeCallsBackOnTheMainQueue) {
    TempFolder root;
    fs::create_directories(root / "watched");
    writeText(root / "watched" / "existing.txt", "x");
    auto loop = std::make_shared<EventLoop>();
    // Passes everything on to the loop and notes the delays asked for, so that the upper bound of
    // the 0.25 s does not depend on how busy the machine is.
    struct DelayRecorder final : MainQueue {
        std::shared_ptr<EventLoop> loop;
        std::mutex mutex;
        std::vector<Duration> delays;
        explicit DelayRecorder(std::shared_ptr<EventLoop> l) : loop(std::move(l)) {}
        void post(Task task) override { loop->post(std::move(task)); }
        TaskHandle postAfter(Duration delay, Task task) override {
            {
                std::lock_guard lock(mutex);
                delays.push_back(delay);
            }
            return loop->postAfter(delay, std::move(task));
        }
        bool isCurrent() const override { return loop->isCurrent(); }
    };
    auto queue = std::make_shared<DelayRecorder>(loop);
    Counter counter{loop};
    auto watcher = FolderWatcher::create(root / "watched", counter.callback(), queue);
    watcher->start();
    ASSERT_TRUE(waitOpened(*loop, *watcher));
    const auto changedAt = EventLoop::Clock::now();
    GetParam().change(root.path());
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > 0; }, 10s)) << GetParam().name;
    const auto arrivedAfter = EventLoop::Clock::now() - changedAt;
    // 0.25 s after the batch: never sooner, and asked for no later.
    EXPECT_GE(arrivedAfter, 240ms);
    EXPECT_LT(arrivedAfter, 2s);
    {
        std::lock_guard lock(queue->mutex);
        ASSERT_FALSE(queue->delays.empty());
        for (const auto delay : queue->delays) {
            EXPECT_GE(delay, 240ms);
            EXPECT_LE(delay, 260ms);
        }
    }
    EXPECT_TRUE(counter.allOnMain);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FolderWatcherEventsTest,
    ::testing::Values(
        FolderChange{"create", [](const fs::path& r) { writeText(r / "watched" / "new.txt", "n"); }},
        FolderChange{"rename",
                     [](const fs::path& r) {
                         fs::rename(r / "watched" / "existing.txt", r / "watched" / "renamed.txt");
                     }},
        FolderChange{"delete", [](const fs::path& r) { fs::remove(r / "watched" / "existing.txt"); }},
        FolderChange{"move out",
                     [](const fs::path& r) { fs::rename(r / "watched" / "existing.txt", r / "out.txt"); }},
        FolderChange{"subfolder",
                     [](const fs::path& r) { fs::create_directories(r / "watched" / "Archive"); }},
        FolderChange{"folder renamed", [](const fs::path& r) { fs::rename(r / "watched", r / "moved"); }},
        FolderChange{"folder deleted", [](const fs::path& r) { fs::remove_all(r / "watched"); }}),
    NameFromCase{});

TEST(FolderWatcher, RenamedFolderKeepsBeingWatched) {
    TempFolder root;
    fs::create_directories(root / "watched");
    auto loop = std::make_shared<EventLoop>();
    Counter counter{loop};
    auto watcher = FolderWatcher::create(root / "watched", counter.callback(), loop);
    watcher->start();
    ASSERT_TRUE(waitOpened(*loop, *watcher));
    fs::rename(root / "watched", root / "moved");
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > 0; }, 10s));
    const int before = counter.calls;
    writeText(root / "moved" / "later.txt", "l");
    EXPECT_TRUE(loop->runUntil([&] { return counter.calls > before; }, 10s));
}

TEST(FolderWatcher, MissingFolderNeverCallsBackUntilStartedAgain) {
    TempFolder root;
    auto loop = std::make_shared<EventLoop>();
    Counter counter{loop};
    auto watcher = FolderWatcher::create(root / "later", counter.callback(), loop);
    EXPECT_EQ(watcher->fd(), -1);
    watcher->start();
    // Another watcher's opening step runs after ours on the same serial queue.
    auto probe = FolderWatcher::create(
        root.path(), [] {}, loop);
    probe->start();
    ASSERT_TRUE(waitOpened(*loop, *probe));
    EXPECT_LT(watcher->fd(), 0);
    fs::create_directories(root / "later");
    writeText(root / "later" / "a.txt", "a");
    loop->runFor(600ms);
    EXPECT_EQ(counter.calls, 0);

    watcher->start();
    ASSERT_TRUE(waitOpened(*loop, *watcher));
    writeText(root / "later" / "b.txt", "b");
    EXPECT_TRUE(loop->runUntil([&] { return counter.calls > 0; }, 10s));
}

TEST(FolderWatcher, ReleasingAWatcherRemovesItsWatch) {
    TempFolder root;
    auto loop = std::make_shared<EventLoop>();
    const int baseline = kernelWatchCount();
    auto watcher = FolderWatcher::create(
        root.path(), [] {}, loop);
    watcher->start();
    ASSERT_TRUE(waitOpened(*loop, *watcher));
    EXPECT_EQ(kernelWatchCount(), baseline + 1);
    watcher.reset();
    EXPECT_EQ(kernelWatchCount(), baseline);
}

// A call waiting on the main queue holds neither its watcher nor the queue: a watcher let go
// before its call runs removes its watch at once and is not called, and a queue dropped with such
// a call in it is freed along with its watcher.
TEST(FolderWatcher, AScheduledCallHoldsNeitherTheWatcherNorTheQueue) {
    TempFolder root;
    const int baseline = kernelWatchCount();
    // Starts a watcher on the folder and changes the folder; returns once the call is scheduled.
    const auto watchAndChange = [&](const std::shared_ptr<EventLoop>& loop, Counter& counter,
                                    const char* name) {
        auto watcher = FolderWatcher::create(root.path(), counter.callback(), loop);
        watcher->start();
        EXPECT_TRUE(waitOpened(*loop, *watcher));
        const std::size_t queued = loop->pendingCount();
        writeText(root / name, "x");
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (loop->pendingCount() == queued && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_GT(loop->pendingCount(), queued) << "no call was scheduled";
        return watcher;
    };

    auto loop = std::make_shared<EventLoop>();
    Counter counter{loop};
    auto watcher = watchAndChange(loop, counter, "one.txt");
    // The reader thread may still hold the watcher for a moment after scheduling its call.
    const auto soon = [](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(10ms);
        return done();
    };
    const std::weak_ptr<FolderWatcher> released = watcher;
    watcher.reset();
    EXPECT_TRUE(soon([&] { return released.expired(); }));
    EXPECT_EQ(kernelWatchCount(), baseline);
    loop->runFor(350ms);
    EXPECT_EQ(counter.calls, 0);

    auto dropped = std::make_shared<EventLoop>();
    Counter unused{dropped};
    auto second = watchAndChange(dropped, unused, "two.txt");
    const std::weak_ptr<EventLoop> droppedQueue = dropped;
    unused.loop.reset();
    dropped.reset();
    second.reset();
    EXPECT_TRUE(soon([&] { return droppedQueue.expired(); }));
    EXPECT_EQ(kernelWatchCount(), baseline);
}

TEST(FolderWatcher, TwoWatchersOnOneFolderShareOneWatchAndSurviveEachOther) {
    TempFolder root;
    auto loop = std::make_shared<EventLoop>();
    const int baseline = kernelWatchCount();
    Counter first{loop}, second{loop};
    auto a = FolderWatcher::create(root.path(), first.callback(), loop);
    auto b = FolderWatcher::create(root.path(), second.callback(), loop);
    a->start();
    b->start();
    ASSERT_TRUE(waitOpened(*loop, *a));
    ASSERT_TRUE(waitOpened(*loop, *b));
    EXPECT_EQ(a->fd(), b->fd());
    EXPECT_EQ(kernelWatchCount(), baseline + 1);

    writeText(root / "one.txt", "1");
    ASSERT_TRUE(loop->runUntil([&] { return first.calls > 0 && second.calls > 0; }, 10s));

    a.reset();  // the second portal onto the folder keeps working
    EXPECT_EQ(kernelWatchCount(), baseline + 1);
    loop->runFor(300ms);  // let calls already scheduled for the first watcher run
    const int before = second.calls;
    writeText(root / "two.txt", "2");
    EXPECT_TRUE(loop->runUntil([&] { return second.calls > before; }, 10s));

    // Restarting one watcher (stop + start) does not cancel the other either.
    auto c = FolderWatcher::create(
        root.path(), [] {}, loop);
    c->start();
    ASSERT_TRUE(waitOpened(*loop, *c));
    c->stop();
    c->start();
    ASSERT_TRUE(waitOpened(*loop, *c));
    c.reset();
    const int before2 = second.calls;
    writeText(root / "three.txt", "3");
    EXPECT_TRUE(loop->runUntil([&] { return second.calls > before2; }, 10s));
    b.reset();
    EXPECT_EQ(kernelWatchCount(), baseline);
}

TEST(FolderWatcher, StopBetweenStartAndItsOpeningLeavesNothingRunning) {
    TempFolder root;
    auto loop = std::make_shared<EventLoop>();
    const int baseline = kernelWatchCount();
    for (int i = 0; i < 50; ++i) {
        Counter counter{loop};
        auto watcher = FolderWatcher::create(root.path(), counter.callback(), loop);
        watcher->start();
        watcher->stop();
        // The opening steps run in order on one queue: once the probe's has run, ours has too.
        TempFolder other;
        auto probe = FolderWatcher::create(
            other.path(), [] {}, loop);
        probe->start();
        ASSERT_TRUE(waitOpened(*loop, *probe));
        probe.reset();
        EXPECT_EQ(kernelWatchCount(), baseline);
        writeText(root / ("f" + std::to_string(i)), "x");
        if (i % 10 == 0) {
            loop->runFor(350ms);
            EXPECT_EQ(counter.calls, 0);
        }
    }
}

TEST(FolderWatcher, ListItemsSortsLikeTheFileManagerAndHidesDotFiles) {
    TempFolder folder;
    for (const char* name : {"b.txt", "A.txt", ".hidden", "file10", "file9"}) writeText(folder / name, "x");
    fs::create_directories(folder / "Sub");
    writeText(folder / "Sub" / "inner.txt", "i");
    const auto items = FolderWatcher::listItems(folder.path());
    std::vector<std::string> names;
    for (const auto& item : items) {
        names.push_back(item.fallbackName);
        EXPECT_FALSE(item.managed);
        EXPECT_FALSE(item.id.isNil());
        EXPECT_EQ(BookmarkResolver::resolve(item.bookmark), folder / item.fallbackName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "file9", "file10", "Sub"}));
    EXPECT_TRUE(items.size() == 5);
    const auto again = FolderWatcher::listItems(folder.path());
    ASSERT_EQ(again.size(), items.size());
    EXPECT_NE(again[0].id, items[0].id);  // every listing gives new ids
}

TEST(FolderWatcher, ListItemsOfAMissingFolderIsEmpty) {
    TempFolder folder;
    EXPECT_TRUE(FolderWatcher::listItems(folder / "missing").empty());
    writeText(folder / "file", "x");
    EXPECT_TRUE(FolderWatcher::listItems(folder / "file").empty());
}

TEST(FolderWatcher, UniqueURLCountsFromTwo) {
    TempFolder folder;
    writeText(folder / "Report.pdf", "1");
    writeText(folder / "Report 2.pdf", "2");
    fs::create_directories(folder / "Photos");
    writeText(folder / "archive.tar.gz", "a");
    writeText(folder / "Makefile", "m");
    EXPECT_EQ(FolderWatcher::uniqueURL(folder / "Report.pdf"), folder / "Report 3.pdf");
    EXPECT_EQ(FolderWatcher::uniqueURL(folder / "Photos"), folder / "Photos 2");
    EXPECT_EQ(FolderWatcher::uniqueURL(folder / "archive.tar.gz"), folder / "archive.tar 2.gz");
    EXPECT_EQ(FolderWatcher::uniqueURL(folder / "Makefile"), folder / "Makefile 2");
    fs::create_symlink(folder / "nowhere", folder / "Makefile 2");  // a dangling link takes its name too
    EXPECT_EQ(FolderWatcher::uniqueURL(folder / "Makefile"), folder / "Makefile 3");
}

TEST(FolderWatcher, DeletedFolderIsLostUntilStartedAgain) {
    TempFolder root;
    fs::create_directories(root / "watched");
    auto loop = std::make_shared<EventLoop>();
    Counter counter{loop};
    auto watcher = FolderWatcher::create(root / "watched", counter.callback(), loop);
    EXPECT_FALSE(watcher->isLost());
    watcher->start();
    ASSERT_TRUE(waitOpened(*loop, *watcher));
    EXPECT_FALSE(watcher->isLost());
    fs::remove_all(root / "watched");
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > 0; }, 10s));
    EXPECT_TRUE(watcher->isLost());

    fs::create_directories(root / "watched");
    const int oldWatch = watcher->fd();
    watcher->start();
    ASSERT_TRUE(runUntilTicking(*loop, [&] { return watcher->fd() >= 0 && watcher->fd() != oldWatch; }));
    EXPECT_FALSE(watcher->isLost());
    const int before = counter.calls;
    writeText(root / "watched" / "again.txt", "a");
    EXPECT_TRUE(loop->runUntil([&] { return counter.calls > before; }, 10s));
    watcher->stop();
    EXPECT_FALSE(watcher->isLost());
}

// Changes that keep coming while a call is scheduled are covered by that call: fifty separate
// event batches within a fraction of a second give one or two calls, not fifty.
TEST(FolderWatcher, ABurstOfBatchesGivesOneCallNotOnePerBatch) {
    TempFolder root;
    auto loop = std::make_shared<EventLoop>();
    Counter counter{loop};
    auto watcher = FolderWatcher::create(root.path(), counter.callback(), loop);
    watcher->start();
    ASSERT_TRUE(waitOpened(*loop, *watcher));
    for (int i = 0; i < 50; ++i) {
        writeText(root / ("f" + std::to_string(i)), "x");
        std::this_thread::sleep_for(2ms);  // each file its own read of the event queue
    }
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > 0; }, 10s));
    loop->runFor(600ms);
    EXPECT_LE(counter.calls, 2);
    // A change after the call has run is not lost in the old batch.
    const int before = counter.calls;
    writeText(root / "after", "x");
    EXPECT_TRUE(loop->runUntil([&] { return counter.calls > before; }, 10s));
}

// A watcher that follows moves tells where its directory went; one that does not, or whose
// directory was deleted, tells nothing.
TEST(FolderWatcher, CurrentLocationFollowsTheDirectory) {
    TempFolder root;
    fs::create_directories(root / "a" / "watched");
    fs::create_directories(root / "b" / "c");
    auto loop = std::make_shared<EventLoop>();
    Counter counter{loop};
    auto following = FolderWatcher::create(root / "a" / "watched", counter.callback(), loop, true);
    auto plain = FolderWatcher::create(
        root / "a" / "watched", [] {}, loop);
    EXPECT_FALSE(following->currentLocation());  // not watching yet
    following->start();
    plain->start();
    ASSERT_TRUE(waitOpened(*loop, *following));
    ASSERT_TRUE(waitOpened(*loop, *plain));
    EXPECT_EQ(following->currentLocation(), fs::canonical(root / "a" / "watched"));
    EXPECT_FALSE(plain->currentLocation());

    fs::rename(root / "a" / "watched", root / "b" / "c" / "moved");
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > 0; }, 10s));  // the move itself is reported
    EXPECT_EQ(following->currentLocation(), fs::canonical(root / "b" / "c" / "moved"));
    const int before = counter.calls;
    writeText(root / "b" / "c" / "moved" / "x", "x");
    EXPECT_TRUE(loop->runUntil([&] { return counter.calls > before; }, 10s));

    fs::remove_all(root / "b");
    EXPECT_FALSE(following->currentLocation());
    EXPECT_TRUE(following->isLost());  // though the held directory keeps its kernel watch
    following->stop();
    EXPECT_FALSE(following->currentLocation());
}

// The names of the entries that changed come with the call, so that a big folder need not be
// read whole for one new file; what cannot be told by name asks for everything.
TEST(FolderWatcher, ChangesTellTheNamesOrEverything) {
    TempFolder root;
    fs::create_directories(root / "watched");
    writeText(root / "watched" / "old.txt", "o");
    writeText(root / "watched" / "gone.txt", "g");
    auto loop = std::make_shared<EventLoop>();
    Counter counter{loop};
    auto watcher = FolderWatcher::create(root / "watched", counter.callback(), loop, true);
    watcher->start();
    ASSERT_TRUE(waitOpened(*loop, *watcher));
    EXPECT_FALSE(watcher->takeChanges().everything);

    writeText(root / "watched" / "new.txt", "n");
    fs::rename(root / "watched" / "old.txt", root / "watched" / "renamed.txt");
    fs::remove(root / "watched" / "gone.txt");
    writeText(root / "watched" / "new.txt", "written again, no new entry");
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > 0; }, 10s));
    FolderWatcher::Changes changes = watcher->takeChanges();
    EXPECT_FALSE(changes.everything);
    EXPECT_EQ(changes.names, (std::vector<std::string>{"gone.txt", "new.txt", "old.txt", "renamed.txt"}));
    EXPECT_TRUE(watcher->takeChanges().names.empty());  // taken once

    // More names than are worth keeping.
    int calls = counter.calls;
    for (std::size_t i = 0; i <= FolderWatcher::changedNamesLimit; ++i)
        writeText(root / "watched" / ("many-" + std::to_string(i)), "m");
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > calls; }, 10s));
    loop->runFor(400ms);  // every batch of the burst in
    changes = watcher->takeChanges();
    EXPECT_TRUE(changes.everything);
    EXPECT_TRUE(changes.names.empty());

    // The folder itself moved.
    calls = counter.calls;
    fs::rename(root / "watched", root / "moved");
    ASSERT_TRUE(loop->runUntil([&] { return counter.calls > calls; }, 10s));
    EXPECT_TRUE(watcher->takeChanges().everything);
}
