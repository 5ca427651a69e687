#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <list>
#include <memory>

#include "Zandle/Widgets/GlassLayer.h"

class QPainter;

namespace zandle {

// The glass of one look and size, painted once. Between the rounded corners the rows are all
// alike and so are the columns, so the picture is kept as nine pieces: the four corners as they
// are, a short block of each edge and a small block of the middle, which are repeated across the
// rest. Drawing copies pixels (the same ones painting would give) instead of filling antialiased
// shapes again, and a picture takes a few KiB whatever the fence's size.
class GlassPicture {
public:
    static std::shared_ptr<const GlassPicture> render(QSize size, const GlassAppearance& appearance,
                                                      bool compositing);
    // Replaces what lies under the picture, top-left at the painter's origin.
    void draw(QPainter& painter) const;
    QSize size() const { return size_; }
    // The bytes the picture keeps.
    std::size_t bytes() const;

private:
    // One way across the glass: the part before the repeated run, the run, the part after it.
    struct Bands {
        int before = 0;  // pixels of the glass before the run
        int run = 0;     // pixels of the glass the run covers
        int block = 0;   // pixels of the run kept (repeated across `run`)
        int after() const { return total - before - run; }
        int total = 0;
    };
    QSize size_;
    Bands columns_, rows_;
    QImage pieces_[3][3];  // [row band][column band]: before, run block, after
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
