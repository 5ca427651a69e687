#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ZandleCore/Thumbnails/ThumbnailServices.h"

namespace zandle {

// Content thumbnails: first the thumbnail cache that desktop programs share
// ($XDG_CACHE_HOME/thumbnails/<size>/<md5 of the file URI>.png), used only while its Thumb::MTime
// (and Thumb::Size, where present) match the file; otherwise a scaled decode by Qt's image readers
// for the formats they know (never a full decode followed by scaling), which is then written to the
// cache for every program's next look. Safe to call from several threads and processes.
class FreedesktopThumbnailService final : public ThumbnailService {
public:
    // `cacheHome` is $XDG_CACHE_HOME (default ~/.cache).
    explicit FreedesktopThumbnailService(Path cacheHome);
    static Path defaultCacheHome();

    ImagePtr thumbnail(const Path& url, Size size, double scale) override;

    // The cache files that may hold the thumbnail of `uri` for an edge of `pixels`, best first: the
    // smallest size that is large enough, then the larger ones.
    std::vector<Path> cacheCandidates(const std::string& uri, int pixels) const;
    // The cache file a thumbnail made for an edge of `pixels` is written to (the smallest size that
    // is large enough), or nothing when no cache size is large enough.
    std::optional<Path> cacheTarget(const std::string& uri, int pixels) const;
    // Whether a cached thumbnail with these tags still shows the file.
    static bool isFresh(const std::optional<std::string>& thumbUri,
                        const std::optional<std::string>& thumbMTime,
                        const std::optional<std::string>& thumbSize, const std::string& uri,
                        std::time_t mtime, off_t fileSize);

private:
    bool isInsideCache(const Path& file) const;

    Path cacheHome_;
};

}  // namespace zandle
