#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ZandleCore/Runtime/Vocabulary.h"
#include "ZandleCore/Thumbnails/Image.h"
#include "ZandleCore/Thumbnails/ImageCache.h"

namespace zandle {

class IconService;
class MainQueue;
class ThumbnailService;
class WorkQueue;

// What decides whether a path gets a content thumbnail or its icon.
struct ThumbnailSubject {
    bool exists = false;
    bool isDirectory = false;
    bool isPackage = false;  // a folder shown as one file; no such thing on most systems
    std::string extension;   // without the dot, any case
};

// Folders, packages, "app" bundles (any case) and missing paths get their icon without asking the
// thumbnail service.
bool wantsContentThumbnail(const ThumbnailSubject& subject);
// Looks at the file system (following links).
ThumbnailSubject inspectThumbnailSubject(const Path& url);

// How many threads make pictures on a machine with `cores` cores: all but one, which stays free for
// the interface, and at least one.
unsigned thumbnailWorkerCount(unsigned cores);

// The pictures of fence items: content thumbnails where the service has one, icons otherwise. Keeps
// recent pictures, and never thumbnails one file twice at the same time: a request for a file that
// is being thumbnailed waits for that picture.
class Thumbnailer : public std::enable_shared_from_this<Thumbnailer> {
public:
    using Completion = std::function<void(ImagePtr)>;
    // The memory cache has room for the visible cells of every grid twice over (a screenful
    // scrolled away is still there when the user scrolls back), and never fewer than this many
    // pictures; pictures handed over are not kept in it.
    static constexpr std::size_t minimumCacheCount = 256;
    static constexpr std::size_t cacheCellsFactor = 2;

    struct Services {
        std::shared_ptr<ThumbnailService> thumbnails;
        std::shared_ptr<IconService> icons;
        std::shared_ptr<WorkQueue> work;  // where requests run
        std::shared_ptr<MainQueue> main;  // where results are delivered; the worker thread when null
    };

    static std::shared_ptr<Thumbnailer> create(Services services);

    // Sets what the shared instance is made from; takes effect only before its first use.
    static void configureShared(Services services);
    // The one instance of the application, made on first use (without configuration: no
    // thumbnails, blank icons, results on the worker thread).
    static Thumbnailer& shared();

    // Whether the cache keeps a picture it has answered with. A caller that keeps what it makes of
    // the picture (a grid keeps it with its shadow) hands it over: kept here too, every picture on
    // screen would be held twice. Requests for the file made while it is being made still share it.
    enum class Keeping { keep, handOver };

    ImagePtr cachedImage(const Path& url) const;
    // Runs the request off the calling thread and hands the picture (never null) to `completion`
    // on the main queue.
    void image(const Path& url, Size size, double scale, Completion completion);
    // The same steps on the calling thread.
    ImagePtr imageBlocking(const Path& url, Size size, double scale, Keeping keeping = Keeping::keep);

    // A grid (`owner`) shows `count` cells now; 0 forgets the owner. The cache is sized from the sum
    // over all owners. Safe from any thread.
    void noteVisibleCells(const void* owner, std::size_t count);
    std::size_t cacheCapacity() const;

private:
    explicit Thumbnailer(Services services);
    ImagePtr picture(const Path& url, Size size, double scale);
    // The content thumbnail, or the icon where there is none; shared with any request for the same
    // file made while it is being made.
    ImagePtr contentPicture(const Path& url, Size size, double scale);
    ImagePtr quickLookThumbnail(const Path& url, Size size, double scale);
    ImagePtr cachedAtLeast(const Path& url, Size size) const;

    Services services_;
    mutable ImageCache cache_;
    std::map<Path, std::shared_future<ImagePtr>> inflight_;
    std::mutex inflightLock_;
    std::unordered_map<const void*, std::size_t> visibleCells_;
    mutable std::mutex visibleCellsLock_;
};

}  // namespace zandle
