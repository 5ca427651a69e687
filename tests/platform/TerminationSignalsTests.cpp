/*
 * Checks that SIGHUP, SIGTERM and SIGINT become callbacks run later on the Qt event loop rather
 * than inside the signal handler. It also checks that SIGTERM's default disposition comes back
 * once the object is destroyed.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "Platform/Dispatch/TerminationSignals.h"
#include "tests/platform/support/QtTestSupport.h"

namespace zandle {
namespace {

TEST(TerminationSignals, EachSignalBecomesOneCallOnTheEventLoop) {
    test::ensureApplication();
    std::vector<int> received;
    TerminationSignals signals([&](int s) { received.push_back(s); });
    ASSERT_TRUE(signals.isInstalled());
    for (int s : {SIGHUP, SIGTERM, SIGINT}) {
        ::raise(s);  // the process survives: the handler only writes a byte
        // Right after raise() the callback has not seen this signal yet; it arrives only while
        // events are processed.
        EXPECT_TRUE(received.empty() || received.back() != s) << "called inside the signal handler";
        ASSERT_TRUE(test::runEventsUntil([&] { return !received.empty() && received.back() == s; })) << s;
    }
    EXPECT_EQ(received, (std::vector<int>{SIGHUP, SIGTERM, SIGINT}));
}

TEST(TerminationSignals, DefaultHandlingReturnsWhenDestroyed) {
    test::ensureApplication();
    {
        TerminationSignals signals([](int) {});
    }
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace zandle
