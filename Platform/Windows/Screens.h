#pragma once

#include <optional>
#include <vector>

#include "ZandleCore/Layout/Geometry.h"
#include "ZandleCore/Runtime/Signal.h"

namespace zandle {

// The screens, in document coordinates, and a signal when their configuration changes.
class Screens {
public:
    virtual ~Screens() = default;
    // Full frames of every screen; empty without screens. A screen without area counts as none.
    virtual std::vector<Rect> fullFrames() const = 0;
    // The primary screen's frame without panels and docks; absent without screens.
    virtual std::optional<Rect> mainVisibleFrame() const = 0;
    // The primary screen's full geometry in Qt coordinates (the conversion's reference); without a
    // usable screen, a 1440 x 900 stand-in at the origin.
    virtual Rect primaryQtGeometry() const = 0;

    [[nodiscard]] Subscription observeChanges(std::function<void()> onChange) {
        return changed_.connect(std::move(onChange));
    }

protected:
    void notifyChanged() { changed_.emit(); }

private:
    Signal<> changed_;
};

// No screens at all (nothing to place on or clamp to).
class NoScreens final : public Screens {
public:
    std::vector<Rect> fullFrames() const override { return {}; }
    std::optional<Rect> mainVisibleFrame() const override { return std::nullopt; }
    Rect primaryQtGeometry() const override { return {0, 0, 1440, 900}; }
};

}  // namespace zandle
