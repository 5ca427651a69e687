/*
 * Tests for the runtime helpers: random Uuids and their text form, whole-second UTC ISO 8601
 * dates, strict Base64, Signal with Subscription handles, the EventLoop's delayed and cross-thread
 * tasks, and the WorkQueue thread pool. The EventLoop tests drive the loop on the test thread
 * through runUntil with a timeout, so a task that never runs fails the test instead of hanging it.
 * The WorkQueue tests count the process's threads in /proc to check that the pool starts threads
 * only when tasks need them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "ZandleCore/Runtime/Base64.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Runtime/IsoDate.h"
#include "ZandleCore/Runtime/Signal.h"
#include "ZandleCore/Runtime/Uuid.h"
#include "ZandleCore/Runtime/WorkQueue.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;

// 200 random ids must all differ, and each one must print as 36 characters with no lower-case hex
// digit.
TEST(Uuid, RandomIsVersion4AndPrintsCanonicalUpperCase) {
    std::set<Uuid> seen;
    for (int i = 0; i < 200; ++i) {
        const Uuid id = Uuid::random();
        const std::string text = id.toString();
        ASSERT_EQ(text.size(), 36u);
        // Index 14 is the first digit of the third group and holds the version. Index 19 opens the
        // fourth group, whose top two bits are the variant 10, so it can only be 8, 9, A or B.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        EXPECT_EQ(Uuid::fromString(text), id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, ParsesAnyCaseAndRejectsMalformedText) {
    const auto lower = Uuid::fromString("0f8c2d9e-1b7a-4c3e-9d11-5e6f7a8b9c0d");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->toString(), "0F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0D");
    // Each bad text breaks one rule: empty, no hyphens, one digit short, one character extra, a
    // wrong separator, a non-hex digit, or braces.
    for (const char* bad : {"", "0F8C2D9E1B7A4C3E9D115E6F7A8B9C0D", "0F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0",
                            "0F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0DX", "0F8C2D9E_1B7A-4C3E-9D11-5E6F7A8B9C0D",
                            "0G8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0D", "{F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0D}"})
        EXPECT_FALSE(Uuid::fromString(bad)) << bad;
}

TEST(IsoDate, RoundTripsWholeSecondsAndDropsFractions) {
    const auto date = parseIsoDate("2024-05-01T08:30:00Z");
    ASSERT_TRUE(date);
    EXPECT_EQ(formatIsoDate(*date), "2024-05-01T08:30:00Z");
    // Formatting truncates below the second, so 08:30:00 plus 999 ms still prints as 08:30:00.
    EXPECT_EQ(formatIsoDate(*date + 999ms), "2024-05-01T08:30:00Z");
    // A default-constructed Date is the Unix epoch, in both directions.
    EXPECT_EQ(formatIsoDate(Date{}), "1970-01-01T00:00:00Z");
    EXPECT_EQ(parseIsoDate("1970-01-01T00:00:00Z"), Date{});
    // 2024 is a leap year, so February 29 round-trips, while 2023-02-29 is rejected below.
    EXPECT_EQ(formatIsoDate(*parseIsoDate("2024-02-29T23:59:59Z")), "2024-02-29T23:59:59Z");
}

TEST(IsoDate, RejectsEverythingButTheWholeSecondUtcForm) {
    // Refused: fractions, a missing Z, an offset, a space for T, an impossible date, hour 24,
    // minute 60, a two-digit year, and empty text.
    for (const char* bad : {"2024-05-01T08:30:00.5Z", "2024-05-01T08:30:00", "2024-05-01T08:30:00+02:00",
                            "2024-05-01 08:30:00Z", "2023-02-29T08:30:00Z", "2024-13-01T08:30:00Z",
                            "2024-05-01T24:00:00Z", "2024-05-01T08:60:00Z", "24-05-01T08:30:00Z", "",
                            // outside what a nanosecond Date can hold
                            "1012-05-01T08:30:00Z", "9999-12-31T23:59:59Z"})
        EXPECT_FALSE(parseIsoDate(bad)) << bad;
}

TEST(Base64, EncodesPaddedAndDecodesStrictly) {
    const struct {
        std::string plain;
        std::string encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}};
    for (const auto& c : cases) {
        const Bytes bytes(c.plain.begin(), c.plain.end());
        EXPECT_EQ(base64Encode(bytes), c.encoded);
        EXPECT_EQ(base64Decode(c.encoded), bytes) << c.encoded;
    }
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // All 256 byte values survive an encode and decode.
    EXPECT_EQ(base64Decode(base64Encode(all)), all);
    for (const char* bad :
         {"Zg", "Zg=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm-v", "Zm_v", "Zh==", "Zm9=", "====", "Zg=a"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(Signal, DeliversToConnectedSlotsUntilTheSubscriptionGoes) {
    Signal<int> signal;
    std::vector<int> a, b;
    // The Subscription returned by connect keeps the slot connected; resetting or destroying it
    // disconnects the slot.
    Subscription first = signal.connect([&](int v) { a.push_back(v); });
    {
        Subscription second = signal.connect([&](int v) { b.push_back(v); });
        // Both slots receive 1. Leaving the block destroys second, so 2 reaches only a, and
        // nothing receives 3 after first.reset().
        signal.emit(1);
    }
    signal.emit(2);
    first.reset();
    signal.emit(3);
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{1}));
    EXPECT_EQ(signal.slotCount(), 0u);
}

TEST(Signal, ASlotDisconnectedDuringEmitIsNotCalledLater) {
    Signal<> signal;
    Subscription late;
    int lateCalls = 0;
    // The slot connected first resets the other slot's subscription during emit, and the other
    // slot must then be skipped within that same emit.
    Subscription early = signal.connect([&] { late.reset(); });
    late = signal.connect([&] { ++lateCalls; });
    signal.emit();
    EXPECT_EQ(lateCalls, 0);
}

TEST(EventLoop, RunsDelayedTasksInDueOrderAndSkipsCancelled) {
    EventLoop loop;
    std::vector<int> order;
    loop.postAfter(30ms, [&] { order.push_back(3); });
    // postAfter returns a TaskHandle; cancelling it before the task is due means the task never
    // runs, so 99 must not appear.
    TaskHandle cancelled = loop.postAfter(10ms, [&] { order.push_back(99); });
    loop.postAfter(20ms, [&] { order.push_back(2); });
    // A plain post is due at once, so it runs before the three delayed tasks, which then run in
    // order of their delays: 20 ms, then 30 ms.
    loop.post([&] { order.push_back(1); });
    cancelled.cancel();
    // runUntil runs tasks until the predicate holds and returns false if 2 s pass first.
    EXPECT_TRUE(loop.runUntil([&] { return order.size() == 3; }, 2s));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventLoop, AcceptsTasksFromOtherThreads) {
    EventLoop loop;
    std::atomic<bool> ranOnMain{false};
    // The task is posted from the worker thread, and isCurrent inside it shows that it ran on the
    // thread driving the loop.
    std::thread worker([&] { loop.post([&] { ranOnMain = loop.isCurrent(); }); });
    EXPECT_TRUE(loop.runUntil([&] { return ranOnMain.load(); }, 2s));
    worker.join();
}

TEST(WorkQueue, RunsTasksConcurrentlyAndDrainsOnDestruction) {
    std::atomic<int> done{0};
    {
        // Each of the first two tasks spins until both have started, so they finish only if the
        // pool really runs two at once.
        WorkQueue queue(2);
        // Two tasks that each wait for the other prove they run at the same time.
        std::atomic<int> arrived{0};
        for (int i = 0; i < 2; ++i)
            queue.async([&] {
                ++arrived;
                while (arrived.load() < 2) std::this_thread::yield();
                ++done;
            });
        // The 50 further tasks queue up. Leaving the block destroys the queue, which has to run
        // every queued task first, so the count reaches 52.
        for (int i = 0; i < 50; ++i) queue.async([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 52);
}

std::size_t threadsOfThisProcess() {
    std::size_t count = 0;
    // On Linux each thread of the process has one entry under /proc/self/task.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST(WorkQueue, StartsThreadsOnlyAsTasksFindThemBusy) {
    // ThreadSanitizer starts a thread of its own with the process's first thread: counted from
    // after one, the count is the queue's alone.
    std::thread([] {}).join();
    const std::size_t before = threadsOfThisProcess();
    WorkQueue queue(3);
    EXPECT_EQ(threadsOfThisProcess(), before) << "a queue given no work starts no thread";

    // Tasks one after the other need one thread, however many there are.
    for (int i = 0; i < 20; ++i) {
        queue.async([] {});
        // Waiting until the queue is idle before posting the next task means each task finds the
        // previous thread free.
        queue.waitUntilIdle();
    }
    // One thread served all 20 tasks.
    EXPECT_EQ(threadsOfThisProcess(), before + 1);

    // Tasks that wait for each other need a thread each, up to the pool's size; the rest queue.
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    for (int i = 0; i < 5; ++i)
        queue.async([&] {
            ++started;
            while (!release.load()) std::this_thread::yield();
        });
    while (started.load() < 3) std::this_thread::yield();
    // The pool size of 3 caps the threads at three, even with five tasks posted.
    EXPECT_EQ(threadsOfThisProcess(), before + 3);
    release = true;
    queue.waitUntilIdle();
    // Once the tasks were released, the two queued ones ran as well.
    EXPECT_EQ(started.load(), 5);
}

}  // namespace
}  // namespace zandle
