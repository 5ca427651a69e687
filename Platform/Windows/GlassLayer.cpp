/*
 * Paints a fence's glass. glassLayers gives the colour stack: shade, then clear or frosted milk,
 * then an optional tint. When a compositor runs, the widget is cleared to transparent and each
 * layer is painted translucent into the rounded shape, so the desktop shows through. Without one,
 * flattenOver blends the stack over opaqueBackdrop into one opaque colour. The rim is drawn in
 * both cases, and a compositing change triggers a repaint.
 */
#include "Platform/Windows/GlassLayer.h"

#include <QPainter>
#include <QPainterPath>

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

// Blends the layers in order with "over"; the backdrop's alpha is ignored and the result is
// opaque. For red with backdrop 0: shade gives 0.08×0.28 = 0.0224, then frosted milk gives 0.2 +
// 0.0224×0.8 ≈ 0.218.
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

GlassLayer::GlassLayer(const WindowSystem& windowSystem, QWidget* parent)
    : QWidget(parent), windowSystem_(windowSystem) {
    setAttribute(Qt::WA_TranslucentBackground);
    compositingSubscription_ = windowSystem_.observeCompositing([this](bool) { update(); });
}

void GlassLayer::setAppearance(const GlassAppearance& appearance) {
    if (appearance == appearance_) return;
    appearance_ = appearance;
    update();
}

void GlassLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel rim on pixel centres, inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Clamped so the corners never overlap: a 40×20 widget with radius 16 has 39×19 bounds and
    // radius min(16, 19.5, 9.5) = 9.5.
    const double radius = std::min({appearance_.cornerRadius, bounds.width() / 2, bounds.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);

    const auto layers = glassLayers(appearance_);
    if (windowSystem_.isCompositing()) {
        // Source mode replaces the pixels, alpha included, so earlier paint does not build up
        // under the translucent layers.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const Rgba& layer : layers) painter.fillPath(shape, toColor(layer));
    } else {
        // Fills the whole rectangle, corners included, since without a compositor transparency
        // would not show the desktop.
        painter.fillRect(rect(), toColor(flattenOver(layers, opaqueBackdrop)));
    }
    painter.setPen(QPen(toColor(rim), 1.0));
    painter.drawPath(shape);
}

}  // namespace zandle
