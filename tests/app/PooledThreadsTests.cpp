#include <gtest/gtest.h>

#include <QThreadPool>

#include "Zandle/AppDelegate.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

// The threads Qt paints with at start-up would otherwise end half a minute later, each waking
// an idle program to do so.
TEST(PooledThreads, ALaunchedProgramKeepsItsPaintingThreadsWhileIdle) {
    test::ensureApplication();
    QThreadPool::globalInstance()->setExpiryTimeout(30000);  // Qt's own default
    test::TempFolder home;
    std::filesystem::create_directories(home / "Desktop");
    test::FakeAppServices fake = test::fakeAppServices(home.path());
    AppDelegate delegate(std::move(fake.services));
    delegate.applicationDidFinishLaunching();
    EXPECT_LT(QThreadPool::globalInstance()->expiryTimeout(), 0);
    delegate.applicationWillTerminate();
}

}  // namespace
}  // namespace zandle
