#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QThreadPool>
#include <QTimer>

#include "Zandle/Application.h"
#include "Zandle/Widgets/IdleQuiet.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

// Qt would otherwise wake an idle program half a minute after start-up: the threads it painted
// with end, and its pixmap cache trims itself on a timer.
TEST(IdleQuiet, ALaunchedProgramLeavesNothingToWakeItWhenItGoesIdle) {
    test::ensureApplication();
    QThreadPool::globalInstance()->setExpiryTimeout(30000);  // Qt's own default
    test::TempFolder home;
    std::filesystem::create_directories(home / "Desktop");
    test::FakeAppServices fake = test::fakeAppServices(home.path());
    Application application(std::move(fake.services));
    application.start();
    EXPECT_LT(QThreadPool::globalInstance()->expiryTimeout(), 0);

    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    ASSERT_TRUE(QPixmapCache::insert(QStringLiteral("zandle-test"), picture));
    // Let the event loop go to sleep once: a timer a little later wakes it again.
    bool slept = false;
    QObject::connect(QCoreApplication::instance()->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                     QCoreApplication::instance(), [&] { slept = true; });
    QTimer::singleShot(20, [] {});
    ASSERT_TRUE(test::runEventsUntil([&] { return slept; }));
    QPixmap found;
    EXPECT_FALSE(QPixmapCache::find(QStringLiteral("zandle-test"), &found));
    application.shutdown();
}

// Within one busy stretch (start-up paints every fence before the loop sleeps) the pixmap cache
// keeps only a little: older pictures give way to newer ones instead of piling up.
TEST(IdleQuiet, ThePixmapCacheStaysSmallWhileTheProgramIsBusy) {
    test::ensureApplication();
    const int before = QPixmapCache::cacheLimit();
    keepIdleQuiet();
    QPixmap picture(64, 64);  // 16 KiB
    picture.fill(Qt::blue);
    const int inserted = 4 * pixmapCacheLimitKiB / 16;
    for (int i = 0; i < inserted; ++i) {
        QPixmap copy = picture.copy();
        ASSERT_TRUE(QPixmapCache::insert(QStringLiteral("zandle-busy-%1").arg(i), copy));
    }
    QPixmap found;
    EXPECT_FALSE(QPixmapCache::find(QStringLiteral("zandle-busy-0"), &found));
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral("zandle-busy-%1").arg(inserted - 1), &found));
    int kept = 0;
    for (int i = 0; i < inserted; ++i)
        kept += QPixmapCache::find(QStringLiteral("zandle-busy-%1").arg(i), &found);
    EXPECT_LE(kept * 16, pixmapCacheLimitKiB);
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(before);
}

}  // namespace
}  // namespace zandle
