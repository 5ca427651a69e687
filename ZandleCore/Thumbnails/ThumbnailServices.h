#pragma once

#include "ZandleCore/Runtime/Vocabulary.h"
#include "ZandleCore/Thumbnails/Image.h"

namespace zandle {

// Makes a picture of a file's content. Blocking; called off the main thread, possibly from several
// threads at once.
class ThumbnailService {
public:
    virtual ~ThumbnailService() = default;
    // The content thumbnail of `url` fitting `size` points at `scale` pixels per point, or nullptr
    // when the file has none.
    virtual ImagePtr thumbnail(const Path& url, Size size, double scale) = 0;
};

// The icon that stands for a path (a folder, a file of some type, something missing). Blocking and
// safe to call from several threads; always gives a picture of the size asked for.
class IconService {
public:
    virtual ~IconService() = default;
    virtual ImagePtr icon(const Path& url, Size size) = 0;
};

// Used where no thumbnails can be made.
class NoThumbnails final : public ThumbnailService {
public:
    ImagePtr thumbnail(const Path&, Size, double) override { return nullptr; }
};

// Used where no icons can be drawn: a blank picture of the size asked for.
class BlankIcons final : public IconService {
public:
    ImagePtr icon(const Path&, Size size) override { return std::make_shared<BlankImage>(size); }
};

}  // namespace zandle
