/*
 * Exercises the main-thread task queue. post() runs closures on the event loop's thread in the
 * order they were posted, whatever thread posted them. postAfter() runs closures by due time and
 * returns a handle whose cancel() keeps the closure from ever running. Tasks still pending when
 * their queue is destroyed never run. Each test pumps the event loop with runEventsUntil, so
 * results only appear while events are being processed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Dispatch/QtMainQueue.h"
#include "tests/platform/support/QtTestSupport.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;

class QtMainQueueTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    QtMainQueue queue;
};

TEST_F(QtMainQueueTest, PostsFromAnyThreadRunOnTheMainThreadInOrder) {
    std::vector<int> order;
    std::vector<bool> onMain;
    // isCurrent() must be false on this worker thread and true inside every task once it runs.
    std::thread worker([&] {
        EXPECT_FALSE(queue.isCurrent());
        for (int i = 0; i < 50; ++i)
            queue.post([&, i] {
                order.push_back(i);
                onMain.push_back(queue.isCurrent());
            });
    });
    // Joining first means all 50 posts finish before the loop runs, so the observed order comes
    // from the queue and not from thread timing.
    worker.join();
    ASSERT_TRUE(test::runEventsUntil([&] { return order.size() == 50; }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(std::count(onMain.begin(), onMain.end(), true), 50);
    EXPECT_TRUE(queue.isCurrent());
}

TEST_F(QtMainQueueTest, DelayedTasksRunByDueTimeAndCancelledOnesNever) {
    std::vector<std::string> ran;
    // The due times are 10, 20, 30 and 60 ms. The 10 ms task is cancelled before the loop ever
    // runs, so three tasks remain, and they run by due time regardless of the order or thread they
    // were posted from.
    auto cancelled = queue.postAfter(10ms, [&] { ran.push_back("cancelled"); });
    queue.postAfter(60ms, [&] { ran.push_back("late"); });
    queue.postAfter(20ms, [&] { ran.push_back("early"); });
    std::thread([&] { queue.postAfter(30ms, [&] { ran.push_back("from worker"); }); }).join();
    cancelled.cancel();
    EXPECT_TRUE(cancelled.isCancelled());
    // Waiting for three is enough, since the cancelled task would show up as an extra entry in the
    // comparison below.
    ASSERT_TRUE(test::runEventsUntil([&] { return ran.size() >= 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "from worker", "late"}));
}

TEST_F(QtMainQueueTest, TasksDieWithTheQueue) {
    bool ran = false;
    {
        QtMainQueue shortLived;
        shortLived.post([&] { ran = true; });
    }
    bool marker = false;
    // The marker runs on the live queue and shows that the loop got past the point where the dead
    // queue's task would have run.
    queue.post([&] { marker = true; });
    ASSERT_TRUE(test::runEventsUntil([&] { return marker; }));
    EXPECT_FALSE(ran);
}

// A delayed task may own the last reference to its own queue (a watcher whose callback is
// pending when everything else has let go): the queue then goes when the task is released.
TEST_F(QtMainQueueTest, ADelayedTaskMayHoldTheLastReferenceToItsQueue) {
    bool ran = false;
    {
        auto owned = std::make_shared<QtMainQueue>();
        std::weak_ptr<QtMainQueue> weak = owned;
        // The closure captures a shared_ptr to its own queue; after owned.reset() that capture is
        // the only reference left.
        owned->postAfter(5ms, [keep = owned, &ran] { ran = true; });
        owned.reset();
        ASSERT_TRUE(test::runEventsUntil([&] { return ran; }));
        ASSERT_TRUE(test::runEventsUntil([&] {
            // Each round delivers pending DeferredDelete events, so any deleteLater() left over
            // from releasing the task completes before expiry is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return weak.expired();
        }));
    }
    bool marker = false;
    // The shared queue still works after the self-owned one has gone.
    queue.post([&] { marker = true; });
    EXPECT_TRUE(test::runEventsUntil([&] { return marker; }));
}

}  // namespace
}  // namespace zandle
