#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <list>
#include <memory>

#include "Platform/Windows/GlassLayer.h"

class QPainter;

namespace zandle {

// The glass of one look and size, painted once. The rows between the rounded corners are all
// alike, so they are kept as one short block that is copied down the middle; drawing copies
// pixels (the same ones painting would give) instead of filling antialiased shapes again.
class GlassPicture {
public:
    static std::shared_ptr<const GlassPicture> render(QSize size, const GlassAppearance& appearance,
                                                      bool compositing);
    // Replaces what lies under the picture, top-left at the painter's origin.
    void draw(QPainter& painter) const;
    QSize size() const { return size_; }

private:
    QSize size_;
    QImage rows_;         // the top rows, then the middle block, then the bottom rows
    int topRows_ = 0;     // rows [0, topRows_) of the glass
    int blockRows_ = 0;   // the middle block: this many copies of one middle row
    int middleRows_ = 0;  // how many rows of the glass the block covers
};

// A few recently drawn pictures, so that fences of the same look and size share one. Main thread only.
class GlassPictureCache {
public:
    static GlassPictureCache& shared();
    std::shared_ptr<const GlassPicture> picture(QSize size, const GlassAppearance& appearance,
                                                bool compositing);
    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        QSize size;
        GlassAppearance appearance;
        bool compositing = false;
        std::shared_ptr<const GlassPicture> picture;
    };
    std::list<Entry> entries_;  // most recently used first
};

}  // namespace zandle
