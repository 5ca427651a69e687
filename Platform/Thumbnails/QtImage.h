#pragma once

#include <QImage>

#include "ZandleCore/Thumbnails/Image.h"

namespace zandle {

// A picture made by the platform layer. Its size in points is its pixel size over its device pixel
// ratio, which is set to the display scale it was made for.
class QtImage final : public Image {
public:
    explicit QtImage(QImage image) : image_(std::move(image)) {}
    Size size() const override {
        const QSizeF points = image_.deviceIndependentSize();
        return {points.width(), points.height()};
    }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

// The pixels of a picture, or a null image for a picture without any (BlankImage).
inline QImage qImageOf(const ImagePtr& image) {
    const auto* qt = dynamic_cast<const QtImage*>(image.get());
    return qt ? qt->image() : QImage();
}

}  // namespace zandle
