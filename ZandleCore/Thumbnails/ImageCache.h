#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <unordered_map>

#include "ZandleCore/Runtime/Vocabulary.h"
#include "ZandleCore/Thumbnails/Image.h"

namespace zandle {

// A memory cache from file URL to picture, safe for use from several threads. Beyond its count
// limit it drops the entry used least recently.
class ImageCache {
public:
    explicit ImageCache(std::size_t countLimit);

    ImagePtr find(const Path& url);
    void store(const Path& url, ImagePtr image);
    // Drops the entry of `url` if it still holds `image` (a newer picture stays).
    void remove(const Path& url, const ImagePtr& image);
    std::size_t count() const;
    std::size_t countLimit() const;
    // A smaller limit drops the least recently used entries at once.
    void setCountLimit(std::size_t countLimit);

private:
    struct UrlHash {
        std::size_t operator()(const Path& url) const { return std::filesystem::hash_value(url); }
    };
    using Order = std::list<Path>;  // front = most recently used
    struct Entry {
        ImagePtr image;
        Order::iterator position;
    };

    void trimLocked();

    mutable std::mutex mutex_;
    std::size_t countLimit_;
    Order order_;
    std::unordered_map<Path, Entry, UrlHash> entries_;
};

}  // namespace zandle
