/*
 * Turns a path into a picture: a cached one when it is wide enough, otherwise a content thumbnail
 * or an icon, with a blank picture as the last resort. image() runs imageBlocking on the work
 * queue and delivers the result on the main queue. picture() sends files that want content
 * thumbnails to contentPicture, where a map of shared futures lets one request make the picture
 * while others for the same file wait for it. The cache's count limit follows the cell counts that
 * grids report.
 */
#include "ZandleCore/Thumbnails/Thumbnailer.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <system_error>
#include <thread>

#include "ZandleCore/Runtime/MainQueue.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Thumbnails/ThumbnailServices.h"

namespace zandle {

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Function-local statics exist before first use, whatever the order of static initialisation.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

Thumbnailer::Services& sharedServices() {
    static Thumbnailer::Services services;
    return services;
}

std::size_t capacityFor(std::size_t visibleCells) {
    // The multiplication is capped so it cannot overflow. For example, 300 visible cells give 600,
    // while 50 give the minimum of 256.
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max() / Thumbnailer::cacheCellsFactor;
    const std::size_t withMargin = std::min(visibleCells, most) * Thumbnailer::cacheCellsFactor;
    return std::max(Thumbnailer::minimumCacheCount, withMargin);
}

}  // namespace

unsigned thumbnailWorkerCount(unsigned cores) {
    // hardware_concurrency may report 0; that case also gives one worker.
    return cores > 1 ? cores - 1 : 1;
}

bool wantsContentThumbnail(const ThumbnailSubject& subject) {
    return subject.exists && !subject.isDirectory && !subject.isPackage &&
           lowercase(subject.extension) != "app";
}

ThumbnailSubject inspectThumbnailSubject(const Path& url) {
    ThumbnailSubject subject;
    std::error_code error;
    const auto status = std::filesystem::status(url, error);
    // A status error, such as a dangling link or a denied permission, counts as missing, so the
    // path gets its icon.
    subject.exists = !error && std::filesystem::exists(status);
    subject.isDirectory = subject.exists && std::filesystem::is_directory(status);
    const std::string extension = url.extension().string();
    // extension() keeps the dot: "a.PDF" gives "PDF", and a name without one gives an empty
    // string.
    subject.extension = extension.empty() ? extension : extension.substr(1);
    return subject;
}

std::shared_ptr<Thumbnailer> Thumbnailer::create(Services services) {
    return std::shared_ptr<Thumbnailer>(new Thumbnailer(std::move(services)));
}

// The cache starts at the minimum of 256 until some grid reports its cells.
Thumbnailer::Thumbnailer(Services services) : services_(std::move(services)), cache_(capacityFor(0)) {
    if (!services_.thumbnails) services_.thumbnails = std::make_shared<NoThumbnails>();
    if (!services_.icons) services_.icons = std::make_shared<BlankIcons>();
    if (!services_.work)
        services_.work =
            std::make_shared<WorkQueue>(thumbnailWorkerCount(std::thread::hardware_concurrency()));
}

void Thumbnailer::configureShared(Services services) {
    const std::lock_guard lock(sharedMutex());
    sharedServices() = std::move(services);
}

Thumbnailer& Thumbnailer::shared() {
    // Built once, from whatever configureShared had set by then; later configuration is ignored.
    static const std::shared_ptr<Thumbnailer> instance = [] {
        const std::lock_guard lock(sharedMutex());
        return create(sharedServices());
    }();
    return *instance;
}

ImagePtr Thumbnailer::cachedImage(const Path& url) const {
    return cache_.find(url);
}

void Thumbnailer::image(const Path& url, Size size, double scale, Completion completion) {
    // The request keeps the thumbnailer alive until its result has been delivered.
    services_.work->async([self = shared_from_this(), url, size, scale, completion = std::move(completion)] {
        ImagePtr result = self->imageBlocking(url, size, scale);
        if (!self->services_.main) {
            completion(std::move(result));
            return;
        }
        self->services_.main->post(
            [completion, result = std::move(result)]() mutable { completion(std::move(result)); });
    });
}

ImagePtr Thumbnailer::imageBlocking(const Path& url, Size size, double scale, Keeping keeping) {
    ImagePtr result = picture(url, size, scale);
    // The picture is dropped only while the cache still holds this same one, so a newer picture
    // stored meanwhile stays.
    if (keeping == Keeping::handOver) cache_.remove(url, result);
    return result;
}

ImagePtr Thumbnailer::picture(const Path& url, Size size, double scale) {
    if (ImagePtr cached = cachedAtLeast(url, size)) return cached;
    if (wantsContentThumbnail(inspectThumbnailSubject(url))) return contentPicture(url, size, scale);

    ImagePtr result = services_.icons->icon(url, size);
    if (!result) result = std::make_shared<BlankImage>(size);  // a picture in every case
    cache_.store(url, result);
    return result;
}

ImagePtr Thumbnailer::cachedAtLeast(const Path& url, Size size) const {
    ImagePtr cached = cache_.find(url);
    // Only width is compared, with a 10% allowance: a cached picture 90 wide serves a request for
    // 100, but one 80 wide does not.
    return cached && cached->size().width >= 0.9 * size.width ? cached : nullptr;
}

ImagePtr Thumbnailer::contentPicture(const Path& url, Size size, double scale) {
    for (;;) {
        std::promise<ImagePtr> promise;
        std::shared_future<ImagePtr> pending;
        {
            const std::lock_guard lock(inflightLock_);
            // A request for the same file may have finished since the caller looked.
            if (ImagePtr cached = cachedAtLeast(url, size)) return cached;
            if (const auto found = inflight_.find(url); found != inflight_.end())
                pending = found->second;
            else
                inflight_.emplace(url, promise.get_future().share());
        }
        if (pending.valid()) {
            ImagePtr made = pending.get();
            if (made && made->size().width >= 0.9 * size.width) return made;
            // By now the maker has left the in-flight set, so the next round may make this thread
            // the maker.
            continue;  // made for a smaller request: make one of this size
        }

        // Nothing may escape between here and the promise: waiters would be left hanging.
        ImagePtr result;
        // Exceptions are swallowed so that the promise is always set and no waiter blocks forever.
        try {
            result = services_.thumbnails->thumbnail(url, size, scale);
        } catch (...) {
        }
        try {
            if (!result) result = services_.icons->icon(url, size);
        } catch (...) {
        }
        if (!result) result = std::make_shared<BlankImage>(size);
        // Cached before the file leaves the in-flight set, so a late request finds one or the other.
        cache_.store(url, result);
        {
            const std::lock_guard lock(inflightLock_);
            inflight_.erase(url);
        }
        // The value is set after the lock is released; the waiters hold the shared future
        // themselves.
        promise.set_value(result);
        return result;
    }
}

void Thumbnailer::noteVisibleCells(const void* owner, std::size_t count) {
    const std::lock_guard lock(visibleCellsLock_);
    if (count == 0)
        visibleCells_.erase(owner);
    else
        visibleCells_[owner] = count;
    std::size_t visible = 0;
    for (const auto& [grid, cells] : visibleCells_)
        visible = cells > std::numeric_limits<std::size_t>::max() - visible
                      ? std::numeric_limits<std::size_t>::max()
                      : visible + cells;
    // A smaller limit trims the cache at once.
    cache_.setCountLimit(capacityFor(visible));
}

std::size_t Thumbnailer::cacheCapacity() const {
    return cache_.countLimit();
}

}  // namespace zandle
