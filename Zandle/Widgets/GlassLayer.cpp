/*
 * Paints a fence's glass and the widget that shows it. glassLayers stacks a dark shade, a milky
 * layer and an optional tint. paintGlass either fills those translucently inside a rounded path
 * or, without a compositor, fills the whole rect with their flattenOver blend over opaqueBackdrop.
 * GlassLayer repaints when compositing changes. When it paints into an ARGB32 premultiplied image
 * at ratio 1, it copies a shared cached GlassPicture instead of painting, and re-fetches it only
 * when size, look or compositing differ.
 */
#include "Zandle/Widgets/GlassLayer.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include "Zandle/Widgets/GlassPicture.h"
#include "Platform/Windows/WindowSystem.h"

namespace zandle {
namespace {

constexpr Rgba shade{0.08, 0.09, 0.12, 0.28};  // keeps white titles legible on bright desktops
constexpr Rgba frostedMilk{1.0, 1.0, 1.0, 0.20};
constexpr Rgba clearMilk{1.0, 1.0, 1.0, 0.05};
constexpr Rgba rim{1.0, 1.0, 1.0, 0.35};

QColor toColor(const Rgba& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

}  // namespace

std::vector<Rgba> glassLayers(const GlassAppearance& appearance) {
    std::vector<Rgba> layers{shade, appearance.clear ? clearMilk : frostedMilk};
    if (appearance.tint) layers.push_back(*appearance.tint);
    return layers;
}

// Layer alphas only weight each blend and the result is always opaque. Example for red, shade over
// the backdrop: 0.08·0.28 + 0.23·0.72 ≈ 0.188.
Rgba flattenOver(const std::vector<Rgba>& layers, Rgba backdrop) {
    Rgba out = backdrop;
    for (const Rgba& l : layers) {
        out.red = l.red * l.alpha + out.red * (1 - l.alpha);
        out.green = l.green * l.alpha + out.green * (1 - l.alpha);
        out.blue = l.blue * l.alpha + out.blue * (1 - l.alpha);
    }
    out.alpha = 1.0;
    return out;
}

void paintGlass(QPainter& painter, QSize size, const GlassAppearance& appearance, bool compositing) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area(QPoint(0, 0), size);
    // The half-pixel inset puts the 1-pixel rim on pixel centres, so it stays crisp and inside the
    // widget.
    const QRectF bounds = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is clamped to half the smaller side so that very small glasses still form a valid
    // rounded shape.
    const double radius = std::min({appearance.cornerRadius, bounds.width() / 2, bounds.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);

    const auto layers = glassLayers(appearance);
    if (compositing) {
        // Source mode clears what was there, so translucent layers never pile up over earlier
        // pixels.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const Rgba& layer : layers) painter.fillPath(shape, toColor(layer));
    } else {
        // The whole rect, corners included, gets the flat colour, since transparent corners would
        // show black.
        painter.fillRect(area, toColor(flattenOver(layers, opaqueBackdrop)));
    }
    painter.setPen(QPen(toColor(rim), 1.0));
    painter.drawPath(shape);
    painter.restore();
}

GlassLayer::GlassLayer(const WindowSystem& windowSystem, QWidget* parent)
    : QWidget(parent), windowSystem_(windowSystem) {
    setAttribute(Qt::WA_TranslucentBackground);
    compositingSubscription_ = windowSystem_.observeCompositing([this](bool) { update(); });
}

void GlassLayer::setAppearance(const GlassAppearance& appearance) {
    // Equal appearances skip the repaint.
    if (appearance == appearance_) return;
    appearance_ = appearance;
    update();
}

void GlassLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool compositing = windowSystem_.isCompositing();
    // Copying a shared picture gives the very pixels painting would, as long as they land in the
    // picture's own format at one device pixel per point; anything else is painted.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const bool copies = target && target->devType() == QInternal::Image &&
                        static_cast<const QImage*>(target)->format() == QImage::Format_ARGB32_Premultiplied &&
                        devicePixelRatioF() == 1.0;
    if (!copies) {
        paintGlass(painter, size(), appearance_, compositing);
        return;
    }
    if (!picture_ || picture_->size() != size() || pictureAppearance_ != appearance_ ||
        pictureCompositing_ != compositing) {
        picture_ = GlassPictureCache::shared().picture(size(), appearance_, compositing);
        pictureAppearance_ = appearance_;
        pictureCompositing_ = compositing;
    }
    picture_->draw(painter);
}

}  // namespace zandle
