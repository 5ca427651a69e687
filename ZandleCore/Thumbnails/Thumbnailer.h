#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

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
ThumbnailSubject inspectThumbnailSubject(const Url& url);

// The pictures of fence items: content thumbnails where the service has one, icons otherwise. Keeps
// recent pictures, and never thumbnails one file twice at the same time.
class Thumbnailer : public std::enable_shared_from_this<Thumbnailer> {
public:
    using Completion = std::function<void(ImagePtr)>;
    static constexpr std::size_t cacheCountLimit = 800;

    struct Services {
        std::shared_ptr<ThumbnailService> thumbnails;
        std::shared_ptr<IconService> icons;
        std::shared_ptr<WorkQueue> work;  // where requests run
        std::shared_ptr<MainQueue> main;  // where results are delivered; the worker thread when null
    };

    static std::shared_ptr<Thumbnailer> create(Services services, std::size_t cacheLimit = cacheCountLimit);

    // Sets what the shared instance is made from; takes effect only before its first use.
    static void configureShared(Services services);
    // The one instance of the application, made on first use (without configuration: no
    // thumbnails, blank icons, results on the worker thread).
    static Thumbnailer& shared();

    ImagePtr cachedImage(const Url& url) const;
    // Runs the request off the calling thread and hands the picture (never null) to `completion`
    // on the main queue.
    void image(const Url& url, Size size, double scale, Completion completion);
    // The same steps on the calling thread.
    ImagePtr imageBlocking(const Url& url, Size size, double scale);

private:
    explicit Thumbnailer(Services services, std::size_t cacheLimit);
    ImagePtr quickLookThumbnail(const Url& url, Size size, double scale);

    Services services_;
    mutable ImageCache cache_;
    std::set<Url> inflight_;
    std::mutex inflightLock_;
};

}  // namespace zandle
