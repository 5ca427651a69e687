#include "ZandleCore/Thumbnails/Thumbnailer.h"

#include <algorithm>
#include <cctype>
#include <system_error>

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

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

Thumbnailer::Services& sharedServices() {
    static Thumbnailer::Services services;
    return services;
}

}  // namespace

bool wantsContentThumbnail(const ThumbnailSubject& subject) {
    return subject.exists && !subject.isDirectory && !subject.isPackage &&
           lowercase(subject.extension) != "app";
}

ThumbnailSubject inspectThumbnailSubject(const Url& url) {
    ThumbnailSubject subject;
    std::error_code error;
    const auto status = std::filesystem::status(url, error);
    subject.exists = !error && std::filesystem::exists(status);
    subject.isDirectory = subject.exists && std::filesystem::is_directory(status);
    const std::string extension = url.extension().string();
    subject.extension = extension.empty() ? extension : extension.substr(1);
    return subject;
}

std::shared_ptr<Thumbnailer> Thumbnailer::create(Services services, std::size_t cacheLimit) {
    return std::shared_ptr<Thumbnailer>(new Thumbnailer(std::move(services), cacheLimit));
}

Thumbnailer::Thumbnailer(Services services, std::size_t cacheLimit)
    : services_(std::move(services)), cache_(cacheLimit) {
    if (!services_.thumbnails) services_.thumbnails = std::make_shared<NoThumbnails>();
    if (!services_.icons) services_.icons = std::make_shared<BlankIcons>();
    if (!services_.work) services_.work = std::make_shared<WorkQueue>();
}

void Thumbnailer::configureShared(Services services) {
    const std::lock_guard lock(sharedMutex());
    sharedServices() = std::move(services);
}

Thumbnailer& Thumbnailer::shared() {
    static const std::shared_ptr<Thumbnailer> instance = [] {
        const std::lock_guard lock(sharedMutex());
        return create(sharedServices());
    }();
    return *instance;
}

ImagePtr Thumbnailer::cachedImage(const Url& url) const {
    return cache_.find(url);
}

void Thumbnailer::image(const Url& url, Size size, double scale, Completion completion) {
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

ImagePtr Thumbnailer::imageBlocking(const Url& url, Size size, double scale) {
    if (ImagePtr cached = cache_.find(url); cached && cached->size().width >= 0.9 * size.width) return cached;

    ImagePtr result;
    if (wantsContentThumbnail(inspectThumbnailSubject(url))) result = quickLookThumbnail(url, size, scale);
    if (!result) result = services_.icons->icon(url, size);
    if (!result) result = std::make_shared<BlankImage>(size);  // a picture in every case
    cache_.store(url, result);
    return result;
}

ImagePtr Thumbnailer::quickLookThumbnail(const Url& url, Size size, double scale) {
    {
        const std::lock_guard lock(inflightLock_);
        if (!inflight_.insert(url).second) return nullptr;  // being made: the caller takes the icon
    }
    ImagePtr result = services_.thumbnails->thumbnail(url, size, scale);
    const std::lock_guard lock(inflightLock_);
    inflight_.erase(url);
    return result;
}

}  // namespace zandle
