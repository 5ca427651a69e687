#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "ZandleCore/Runtime/Signal.h"

namespace zandle {

class GlassPicture;
class WindowSystem;

struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Rgba&) const = default;
};

// How a fence's glass looks; the panel's own opacity is applied to the whole window on top.
struct GlassAppearance {
    std::optional<Rgba> tint;  // none: untinted glass
    double cornerRadius = 18.0;
    bool clear = false;  // clear glass; otherwise regular (frosted: a denser milky layer)
    bool operator==(const GlassAppearance&) const = default;
};

// The translucent layers of the glass, bottom first.
std::vector<Rgba> glassLayers(const GlassAppearance& appearance);
// The layers composited over an opaque backdrop: what to paint when nothing composites.
Rgba flattenOver(const std::vector<Rgba>& layers, Rgba backdrop);
// The backdrop assumed without a compositor, a calm desktop grey.
inline constexpr Rgba opaqueBackdrop{0.23, 0.25, 0.29, 1.0};

// Paints the glass of `size` straight onto `painter`, top-left at the painter's origin.
void paintGlass(QPainter& painter, QSize size, const GlassAppearance& appearance, bool compositing);

// Paints the glass behind its children. With a compositing manager it is a translucent rounded
// rectangle; without one the corners would show black, so it paints the opaque equivalent. It
// paints again when a compositing manager starts or stops.
class GlassLayer : public QWidget {
public:
    GlassLayer(const WindowSystem& windowSystem, QWidget* parent);

    void setAppearance(const GlassAppearance& appearance);
    const GlassAppearance& appearance() const { return appearance_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const WindowSystem& windowSystem_;
    GlassAppearance appearance_;
    // The shared picture last drawn, kept while the size, look and compositing stay the same.
    std::shared_ptr<const GlassPicture> picture_;
    GlassAppearance pictureAppearance_;
    bool pictureCompositing_ = false;
    Subscription compositingSubscription_;
};

}  // namespace zandle
