#pragma once

#include <optional>
#include <vector>

#include "Platform/Windows/WindowSystem.h"
#include "ZandleCore/Runtime/Signal.h"

namespace zandle::test {

// A window system whose compositor the test starts and stops, which says which window has the
// keyboard, and which records where activation is handed back.
class FakeWindowSystem final : public WindowSystem {
public:
    bool compositing = true;
    std::optional<WindowId> active;
    std::vector<std::optional<WindowId>> givenTo;

    int hintsRestored = 0;

    void prepareDesktopPanel(QWidget&) override {}
    void restoreDesktopPanelHints(QWidget&) override { ++hintsRestored; }
    bool isCompositing() const override { return compositing; }
    Subscription observeCompositing(std::function<void(bool)> onChange) const override {
        return changed_.connect(std::move(onChange));
    }
    std::optional<WindowId> activeWindow() const override { return active; }
    void giveActivationTo(std::optional<WindowId> window) override { givenTo.push_back(window); }
    void placeForSystemMove(QWidget&, const QPoint&) override {}

    // Starts or stops the compositor, telling whoever observes it.
    void setCompositing(bool on) {
        compositing = on;
        changed_.emit(on);
    }

private:
    mutable Signal<bool> changed_;
};

}  // namespace zandle::test
