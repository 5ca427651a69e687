/*
 * Keeps pictures by path in a hash map whose entries point into a list kept in order of use. A hit
 * moves its node to the front in constant time, and trimming drops nodes from the back. Every
 * public method holds the one mutex, and trimLocked expects that mutex to be held already.
 */
#include "ZandleCore/Thumbnails/ImageCache.h"

namespace zandle {

ImageCache::ImageCache(std::size_t countLimit) : countLimit_(countLimit) {}

ImagePtr ImageCache::find(const Path& url) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(url);
    if (found == entries_.end()) return nullptr;
    // splice relinks the node, so the iterator stored in the entry stays valid.
    order_.splice(order_.begin(), order_, found->second.position);
    return found->second.image;
}

void ImageCache::store(const Path& url, ImagePtr image) {
    const std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(url); found != entries_.end()) {
        found->second.image = std::move(image);
        order_.splice(order_.begin(), order_, found->second.position);
        return;
    }
    order_.push_front(url);
    entries_.emplace(url, Entry{std::move(image), order_.begin()});
    // With a limit of 0, a newly stored picture is dropped at once.
    trimLocked();
}

void ImageCache::remove(const Path& url, const ImagePtr& image) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(url);
    // The comparison is by pointer, so only the very same picture object is dropped.
    if (found == entries_.end() || found->second.image != image) return;
    order_.erase(found->second.position);
    entries_.erase(found);
}

void ImageCache::trimLocked() {
    while (entries_.size() > countLimit_) {
        // The map entry is erased while the list still owns the path it is looked up by; only then
        // is the node popped.
        entries_.erase(order_.back());
        order_.pop_back();
    }
}

std::size_t ImageCache::count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t ImageCache::countLimit() const {
    const std::lock_guard lock(mutex_);
    return countLimit_;
}

void ImageCache::setCountLimit(std::size_t countLimit) {
    const std::lock_guard lock(mutex_);
    countLimit_ = countLimit;
    trimLocked();
}

}  // namespace zandle
