/*
 * Tests the Thumbnailer against fake thumbnail and icon services, and tests the
 * least-recently-used ImageCache under it. FakeThumbnails records each request and can hold it at
 * a gate. This keeps one generation in flight while more requests for the same file arrive, so the
 * tests can check that those requests wait and share its picture. TaggedImage labels each picture
 * with the fake that drew it and the file name, so tagOf tells a content thumbnail from an icon.
 * Other tests pin down the width rule for reusing cached pictures, hand-over mode, cache capacity
 * from visible grid cells, and the worker count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Thumbnails/ImageCache.h"
#include "ZandleCore/Thumbnails/ThumbnailServices.h"
#include "ZandleCore/Thumbnails/Thumbnailer.h"
#include "support/TempFolder.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;
using test::writeText;

// Keeps a tag naming which fake drew it and for which file, plus the exact size that was asked
// for, so tests can check both.
struct TaggedImage final : Image {
    TaggedImage(std::string tag, Size size) : tag(std::move(tag)), size_(size) {}
    Size size() const override { return size_; }
    std::string tag;
    Size size_;
};

// Gives "?" for any image that is not a TaggedImage, such as a BlankImage, so a comparison with a
// tag fails rather than reading through a null pointer.
std::string tagOf(const ImagePtr& image) {
    const auto* tagged = dynamic_cast<const TaggedImage*>(image.get());
    return tagged ? tagged->tag : "?";
}

// Answers with a thumbnail exactly as wide as asked (or nothing), and records every request. When
// `gate` is set, each request waits for it to open, so a test can hold a generation in flight.
class FakeThumbnails final : public ThumbnailService {
public:
    // The request is recorded and waiters are woken before the gate wait, so waitForRequests sees
    // a generation start while it is still held. The lock is released before the image is built.
    // With hasThumbnails false the method returns nullptr, and the Thumbnailer then turns to the
    // icon service.
    ImagePtr thumbnail(const Path& url, Size size, double /*scale*/) override {
        {
            std::unique_lock lock(mutex);
            requests.push_back(url);
            cv.notify_all();
            cv.wait(lock, [&] { return !gated || open; });
        }
        if (!hasThumbnails) return nullptr;
        return std::make_shared<TaggedImage>("thumb " + url.filename().string(), size);
    }
    std::size_t requestCount() {
        std::lock_guard lock(mutex);
        return requests.size();
    }
    // Blocks until at least count requests are recorded. This works because thumbnail notifies cv
    // after each push.
    void waitForRequests(std::size_t count) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return requests.size() >= count; });
    }
    // Opens the gate for good: open is never reset, so every held request and every later one
    // passes.
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }

    bool hasThumbnails = true;
    bool gated = false;
    bool open = false;
    std::vector<Path> requests;
    std::mutex mutex;
    std::condition_variable cv;
};

class FakeIcons final : public IconService {
public:
    ImagePtr icon(const Path& url, Size size) override {
        ++calls;
        return std::make_shared<TaggedImage>("icon " + url.filename().string(), size);
    }
    std::atomic<int> calls = 0;
};

class ThumbnailerTest : public ::testing::Test {
protected:
    // Passes nullptr in the two slots where other tests supply a WorkQueue and an EventLoop.
    std::shared_ptr<Thumbnailer> make() { return Thumbnailer::create({thumbnails, icons, nullptr, nullptr}); }
    Path file(const std::string& name) {
        const Path path = folder / name;
        writeText(path, "content");
        return path;
    }

    TempFolder folder;
    std::shared_ptr<FakeThumbnails> thumbnails = std::make_shared<FakeThumbnails>();
    std::shared_ptr<FakeIcons> icons = std::make_shared<FakeIcons>();
};

// A cached picture is reused when its width is at least nine tenths of the width asked for. So 90
// serves 100, since 90 ≥ 90, but 89 does not, and a larger picture such as 200 serves 32. When the
// picture is not reused, the new one replaces it in the cache.
TEST_F(ThumbnailerTest, ReusesACachedPictureAtLeastNineTenthsAsWide) {
    const struct {
        double cached;
        double requested;
        bool reused;
    } cases[] = {{72, 64, true}, {64, 96, false}, {90, 100, true}, {89, 100, false}, {200, 32, true}};
    for (const auto& c : cases) {
        auto thumbnailer = make();
        const Path url = file("photo.jpg");
        const ImagePtr first = thumbnailer->imageBlocking(url, {c.cached, c.cached}, 2);
        const ImagePtr second = thumbnailer->imageBlocking(url, {c.requested, c.requested}, 2);
        EXPECT_EQ(second == first, c.reused) << c.cached << " for " << c.requested;
        EXPECT_EQ(second->size().width, c.reused ? c.cached : c.requested);
        EXPECT_EQ(thumbnailer->cachedImage(url), second) << "the newer picture replaces the older";
        // Only the record is cleared. Each case builds a fresh Thumbnailer for the same path.
        thumbnails->requests.clear();
    }
}

// Folders, names ending in .app in any letter case (even plain files like Tool.APP), and missing
// paths go straight to the icon service at the size asked. The result is cached, and the thumbnail
// service is never asked.
TEST_F(ThumbnailerTest, SkipsTheServiceForFoldersBundlesAndMissingPaths) {
    std::filesystem::create_directories(folder / "Folder");
    std::filesystem::create_directories(folder / "Editor.app");
    const Path cases[] = {folder / "Folder", folder / "Editor.app", file("Tool.APP"), file("tool.App"),
                         folder / "missing.jpg"};
    auto thumbnailer = make();
    for (const Path& url : cases) {
        const ImagePtr image = thumbnailer->imageBlocking(url, {64, 64}, 2);
        EXPECT_EQ(tagOf(image), "icon " + url.filename().string());
        EXPECT_EQ(image->size(), (Size{64, 64}));
        EXPECT_EQ(thumbnailer->cachedImage(url), image);
    }
    EXPECT_TRUE(thumbnails->requests.empty());
}

// A subject wants a content thumbnail only when its first flag is set, its other two flags are
// clear, and its extension is not "app" in any letter case. An empty extension and "apps" still
// qualify.
TEST(ThumbnailSubject, DecidesWhoDrawsThePicture) {
    const struct {
        ThumbnailSubject subject;
        bool wanted;
    } cases[] = {
        {{true, false, false, "jpg"}, true},   {{true, false, false, ""}, true},
        {{true, false, false, "apps"}, true},  {{true, true, false, "jpg"}, false},
        {{true, false, true, "pages"}, false}, {{true, false, false, "aPp"}, false},
        {{false, false, false, "jpg"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(wantsContentThumbnail(c.subject), c.wanted) << c.subject.extension;
}

// The thumbnail service is asked first and returns nothing. The icon drawn after it keeps the
// exact size asked for, 48 by 40, rather than being made square.
TEST_F(ThumbnailerTest, FallsBackToTheIconSizedAsAsked) {
    thumbnails->hasThumbnails = false;
    auto thumbnailer = make();
    const Path url = file("data.bin");
    const ImagePtr image = thumbnailer->imageBlocking(url, {48, 40}, 2);
    EXPECT_EQ(thumbnails->requests, std::vector<Path>{url});
    EXPECT_EQ(tagOf(image), "icon data.bin");
    EXPECT_EQ(image->size(), (Size{48, 40}));
}

// The first request is held at the gate, and the second must wait for it rather than answer at
// once with an icon. A second width of 60 takes the 64-wide picture, since 64 ≥ 54. A width of 128
// needs at least 115.2, so that request makes its own picture after the first one finishes, for
// two service requests. With no thumbnail, both requests share one icon.
TEST_F(ThumbnailerTest, ASecondRequestWhileOneIsInFlightWaitsForItsPicture) {
    const struct {
        double firstWidth, secondWidth;
        bool hasThumbnails;
        std::string secondTag;
        double secondGetsWidth;
        std::size_t serviceRequests;
        int iconsDrawn;
    } cases[] = {
        {64, 64, true, "thumb big.jpg", 64, 1, 0},
        {64, 60, true, "thumb big.jpg", 64, 1, 0},    // a smaller request takes the same picture
        {64, 128, true, "thumb big.jpg", 128, 2, 0},  // too small for it: it makes its own afterwards
        {64, 64, false, "icon big.jpg", 64, 1, 1},    // no thumbnail: both share the one icon
    };
    for (const auto& c : cases) {
        auto gated = std::make_shared<FakeThumbnails>();
        gated->gated = true;
        gated->hasThumbnails = c.hasThumbnails;
        auto countedIcons = std::make_shared<FakeIcons>();
        auto thumbnailer = Thumbnailer::create({gated, countedIcons, nullptr, nullptr});
        const Path url = file("big.jpg");
        const double w1 = c.firstWidth, w2 = c.secondWidth;
        auto first = std::async(std::launch::async, [&] {
            return thumbnailer->imageBlocking(url, {w1, w1}, 2);
        });
        // Starts the second request only after the first has reached the service, so the second
        // one finds a generation in flight.
        gated->waitForRequests(1);
        auto second = std::async(std::launch::async, [&] {
            return thumbnailer->imageBlocking(url, {w2, w2}, 2);
        });

        // No answer within 150 ms is taken as proof that the second request is waiting.
        EXPECT_EQ(second.wait_for(150ms), std::future_status::timeout)
            << "the second request must wait, not answer with the icon at once";
        EXPECT_EQ(gated->requestCount(), 1u) << "no second generation while the first runs";
        gated->release();
        const ImagePtr firstImage = first.get();
        const ImagePtr secondImage = second.get();
        EXPECT_EQ(tagOf(secondImage), c.secondTag) << c.firstWidth << " then " << c.secondWidth;
        EXPECT_EQ(secondImage->size().width, c.secondGetsWidth);
        if (c.serviceRequests == 1) {
            EXPECT_EQ(secondImage, firstImage) << "the very same picture";
        }
        EXPECT_EQ(gated->requestCount(), c.serviceRequests);
        EXPECT_EQ(countedIcons->calls, c.iconsDrawn);
    }
}

// Once the first generation has finished, a request for 128 has nothing to join, and 64 is too
// narrow for it, so the service is asked a second time.
TEST_F(ThumbnailerTest, AFinishedFileMayBeThumbnailedAgain) {
    auto thumbnailer = make();
    const Path url = file("photo.jpg");
    EXPECT_EQ(tagOf(thumbnailer->imageBlocking(url, {64, 64}, 2)), "thumb photo.jpg");
    EXPECT_EQ(tagOf(thumbnailer->imageBlocking(url, {128, 128}, 2)), "thumb photo.jpg");
    EXPECT_EQ(thumbnails->requestCount(), 2u);
}

// Twelve asynchronous requests run on four workers while the first generation is held. All twelve
// must get the same thumbnail, from one service request and no icon.
TEST_F(ThumbnailerTest, ManyRequestsForOneFileMakeOnePicture) {
    thumbnails->gated = true;
    auto work = std::make_shared<WorkQueue>(4);
    auto thumbnailer = Thumbnailer::create({thumbnails, icons, work, nullptr});
    const Path url = file("shared.jpg");
    std::atomic<int> delivered = 0;
    std::mutex mutex;
    std::vector<ImagePtr> results;
    for (int i = 0; i < 12; ++i) {
        thumbnailer->image(url, {64, 64}, 2, [&](ImagePtr image) {
            const std::lock_guard lock(mutex);
            results.push_back(std::move(image));
            ++delivered;
        });
    }
    thumbnails->waitForRequests(1);
    thumbnails->release();
    // delivered is checked only after the queue is idle, so every callback must have run by then.
    work->waitUntilIdle();
    ASSERT_EQ(delivered, 12);
    for (const ImagePtr& image : results) EXPECT_EQ(tagOf(image), "thumb shared.jpg");
    EXPECT_EQ(thumbnails->requestCount(), 1u);
    EXPECT_EQ(icons->calls, 0);
}

// When a loop is given, callbacks run on the thread that spins it. The test spins it here until
// the picture arrives, for at most ten seconds, and checks that the callback ran on this thread.
TEST_F(ThumbnailerTest, DeliversResultsOnTheMainQueue) {
    auto loop = std::make_shared<EventLoop>();
    auto work = std::make_shared<WorkQueue>(2);
    auto thumbnailer = Thumbnailer::create({thumbnails, icons, work, loop});
    const Path url = file("photo.png");
    ImagePtr delivered;
    std::thread::id deliveredOn;
    thumbnailer->image(url, {64, 64}, 2, [&](ImagePtr image) {
        delivered = std::move(image);
        deliveredOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(loop->runUntil([&] { return delivered != nullptr; }, 10s));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_EQ(tagOf(delivered), "thumb photo.png");
}

// With a limit of two, finding /a makes it the most recent, so storing /c evicts /b. Storing /c
// again replaces its picture without raising the count.
TEST(ImageCache, DropsTheLeastRecentlyUsedBeyondItsLimit) {
    ImageCache cache(2);
    auto image = [](double w) { return std::make_shared<BlankImage>(Size{w, w}); };
    cache.store("/a", image(1));
    cache.store("/b", image(2));
    ASSERT_NE(cache.find("/a"), nullptr);  // /a is now the most recent
    cache.store("/c", image(3));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_NE(cache.find("/a"), nullptr);
    EXPECT_EQ(cache.find("/b"), nullptr);
    EXPECT_NE(cache.find("/c"), nullptr);
    cache.store("/c", image(4));
    EXPECT_EQ(cache.find("/c")->size().width, 4);
    EXPECT_EQ(cache.count(), 2u);

    ASSERT_NE(cache.find("/a"), nullptr);
    cache.setCountLimit(1);  // a smaller limit applies at once
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_NE(cache.find("/a"), nullptr);
    EXPECT_EQ(cache.find("/c"), nullptr);
}

// An entry goes only while it still holds the picture named: a newer one stays, and the order of
// use stays whole for what comes after.
TEST(ImageCache, RemovesAnEntryOnlyWhileItHoldsThePictureNamed) {
    // remove deletes an entry only if it holds the picture passed in. After newer is stored,
    // removing older leaves newer, and removing a missing key changes nothing.
    ImageCache cache(2);
    auto image = [](double w) { return std::make_shared<BlankImage>(Size{w, w}); };
    const ImagePtr older = image(1), newer = image(2);
    cache.store("/a", older);
    cache.store("/a", newer);
    cache.remove("/a", older);
    EXPECT_EQ(cache.find("/a"), newer);
    cache.remove("/a", newer);
    EXPECT_EQ(cache.find("/a"), nullptr);
    EXPECT_EQ(cache.count(), 0u);
    cache.remove("/missing", newer);  // harmless

    cache.store("/b", image(3));
    cache.store("/c", image(4));
    cache.remove("/b", cache.find("/b"));
    cache.store("/d", image(5));
    cache.store("/e", image(6));  // beyond the limit: /c, used longest ago, goes
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.find("/c"), nullptr);
    EXPECT_NE(cache.find("/d"), nullptr);
    EXPECT_NE(cache.find("/e"), nullptr);
}

// A grid keeps the pictures it is handed (with their shadows): the cache lets go of them, so a
// picture on screen is held once. Requests for the file made while it is being made still get the
// very same picture, and a picture kept for other callers stays.
TEST_F(ThumbnailerTest, AHandedOverPictureIsSharedWhileMadeButNotKept) {
    using Keeping = Thumbnailer::Keeping;
    // In handOver mode, requests that share one generation still get the same picture from one
    // service request, yet nothing stays cached. A later request that keeps its picture asks the
    // service again and stays cached. A handOver request then gets that cached picture and removes
    // it from the cache.
    const struct {
        bool hasThumbnails;
        std::string tag;
    } cases[] = {{true, "thumb handed.jpg"}, {false, "icon handed.jpg"}};
    for (const auto& c : cases) {
        auto gated = std::make_shared<FakeThumbnails>();
        gated->gated = true;
        gated->hasThumbnails = c.hasThumbnails;
        auto thumbnailer = Thumbnailer::create({gated, icons, nullptr, nullptr});
        const Path url = file("handed.jpg");
        auto first = std::async(std::launch::async, [&] {
            return thumbnailer->imageBlocking(url, {64, 64}, 1, Keeping::handOver);
        });
        gated->waitForRequests(1);
        auto second = std::async(std::launch::async, [&] {
            return thumbnailer->imageBlocking(url, {64, 64}, 1, Keeping::handOver);
        });
        EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout) << "waits for the picture being made";
        gated->release();
        const ImagePtr a = first.get(), b = second.get();
        EXPECT_EQ(tagOf(a), c.tag);
        EXPECT_EQ(a, b);
        EXPECT_EQ(gated->requestCount(), 1u);
        EXPECT_EQ(thumbnailer->cachedImage(url), nullptr) << c.tag;

        const ImagePtr kept = thumbnailer->imageBlocking(url, {64, 64}, 1);
        EXPECT_EQ(thumbnailer->cachedImage(url), kept) << "kept when not handed over";
        EXPECT_EQ(thumbnailer->imageBlocking(url, {64, 64}, 1, Keeping::handOver), kept)
            << "answered from the cache, then let go";
        EXPECT_EQ(thumbnailer->cachedImage(url), nullptr);
        EXPECT_EQ(gated->requestCount(), 2u);
    }
}

// Icons of files without content thumbnails are handed over the same way.
TEST_F(ThumbnailerTest, AHandedOverIconIsNotKept) {
    // A missing file gets its icon at once, and in handOver mode that icon is not cached either.
    auto thumbnailer = make();
    const Path missing = folder / "gone.txt";
    const ImagePtr icon = thumbnailer->imageBlocking(missing, {64, 64}, 1, Thumbnailer::Keeping::handOver);
    EXPECT_EQ(tagOf(icon), "icon gone.txt");
    EXPECT_EQ(thumbnailer->cachedImage(missing), nullptr);
}

// Capacity is twice the sum of the visible cells of all grids, never below 256. 300 cells give
// 600, and another grid's 100 gives 800. gridA dropping to 50 gives 2 × 150 = 300. Forgetting
// gridB leaves 100, so the minimum of 256 applies.
TEST_F(ThumbnailerTest, SizesItsCacheByTheVisibleCellsOfEveryGrid) {
    auto thumbnailer = make();
    EXPECT_EQ(thumbnailer->cacheCapacity(), 256u) << "the minimum before any grid shows cells";
    // Only the two addresses matter, as keys that tell the grids apart.
    const int gridA = 0, gridB = 0;
    const struct {
        const void* grid;
        std::size_t cells;
        std::size_t capacity;
    } steps[] = {
        {&gridA, 10, 256},                     // a few cells: the minimum
        {&gridA, 300, 600},                    // twice the visible cells, for scrolling back
        {&gridB, 100, 800},                    // grids add up
        {&gridA, 50, 300},                     // a grid's new count replaces its old one
        {&gridB, 0, 256},                      // 0 forgets the grid
        {&gridA, 0, 256},   {&gridA, 0, 256},  // forgetting twice is harmless
    };
    for (const auto& step : steps) {
        thumbnailer->noteVisibleCells(step.grid, step.cells);
        EXPECT_EQ(thumbnailer->cacheCapacity(), step.capacity)
            << (step.grid == &gridA ? "A " : "B ") << step.cells;
    }
}

// 500 visible cells allow 1000 pictures, so the icon for every missing path stays cached. Asking
// for path(0) again marks it as the most recent and draws nothing. Forgetting the grid leaves room
// for 256: path(0) and the 255 most recent.
TEST_F(ThumbnailerTest, KeepsThePicturesOfEveryVisibleCellAndDropsTheOldestWhenGridsShrink) {
    auto thumbnailer = make();
    const int grid = 0;
    thumbnailer->noteVisibleCells(&grid, 500);
    auto path = [&](int i) { return folder / ("missing" + std::to_string(i)); };
    for (int i = 0; i < 1000; ++i) thumbnailer->imageBlocking(path(i), {8, 8}, 1);
    EXPECT_NE(thumbnailer->cachedImage(path(0)), nullptr) << "1000 pictures fit twice 500 cells";
    icons->calls = 0;
    thumbnailer->imageBlocking(path(0), {8, 8}, 1);
    EXPECT_EQ(icons->calls, 0) << "a cached picture is not drawn again";

    thumbnailer->noteVisibleCells(&grid, 0);
    // Down to the minimum at once; path(0) was used last, then 999 down to 745.
    EXPECT_NE(thumbnailer->cachedImage(path(0)), nullptr);
    EXPECT_NE(thumbnailer->cachedImage(path(999)), nullptr);
    EXPECT_NE(thumbnailer->cachedImage(path(745)), nullptr);
    EXPECT_EQ(thumbnailer->cachedImage(path(744)), nullptr);
    EXPECT_EQ(thumbnailer->cachedImage(path(1)), nullptr);
}

// Workers are the core count minus one, never fewer than one. So 0, 1 and 2 cores all give 1, and
// 16 cores give 15.
TEST(ThumbnailWorkers, UseEveryCoreButOneAndAtLeastOne) {
    const struct { unsigned cores, workers; } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {16, 15}};
    for (const auto& c : cases) EXPECT_EQ(thumbnailWorkerCount(c.cores), c.workers) << c.cores;
}

// configureShared gives the process-wide instance the fakes, and shared() returns the same object
// every time. 400 cells allow 800 pictures, so of the 801 requested, the first one, missing0, is
// evicted.
TEST_F(ThumbnailerTest, TheSharedInstanceIsOneAndSizedByVisibleCells) {
    Thumbnailer::configureShared({thumbnails, icons, nullptr, nullptr});
    Thumbnailer& shared = Thumbnailer::shared();
    EXPECT_EQ(&shared, &Thumbnailer::shared());
    const int grid = 0;
    shared.noteVisibleCells(&grid, 400);
    for (int i = 0; i < 801; ++i) shared.imageBlocking(folder / ("missing" + std::to_string(i)), {8, 8}, 1);
    EXPECT_EQ(shared.cachedImage(folder / "missing0"), nullptr);
    EXPECT_NE(shared.cachedImage(folder / "missing1"), nullptr);
    EXPECT_NE(shared.cachedImage(folder / "missing800"), nullptr);
    // Setting the count to zero makes the shared instance forget this grid, whose address belongs
    // to a local that is about to go out of scope.
    shared.noteVisibleCells(&grid, 0);
}

}  // namespace
}  // namespace zandle
