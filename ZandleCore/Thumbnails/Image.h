#pragma once

#include <memory>

#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

// A finished picture. The core only needs its size in points; the platform layer keeps the pixels.
class Image {
public:
    virtual ~Image() = default;
    virtual Size size() const = 0;
};

using ImagePtr = std::shared_ptr<const Image>;

// A picture without pixels, for places that have nothing to draw with.
class BlankImage final : public Image {
public:
    explicit BlankImage(Size size) : size_(size) {}
    Size size() const override { return size_; }

private:
    Size size_;
};

}  // namespace zandle
