#pragma once

#include <memory>

#include "Platform/Windows/Screens.h"

class QObject;

namespace zandle {

// A screen without area (Qt reports one when RandR has no active output) is no screen at all.
bool isUsableScreen(const Rect& qtGeometry);
// What the coordinate conversion is anchored to: the primary screen's full geometry, or without a
// usable primary screen the 1440 x 900 stand-in at the origin that placement falls back to.
Rect conversionReference(const std::optional<Rect>& primaryQtGeometry);

// The usable screens QGuiApplication knows. Changes of the list, of the primary screen or of any
// screen's geometry are reported once per event-loop turn.
class QtScreens final : public Screens {
public:
    QtScreens();
    ~QtScreens() override;

    std::vector<Rect> fullFrames() const override;
    std::optional<Rect> mainVisibleFrame() const override;
    Rect primaryQtGeometry() const override;

private:
    std::optional<Rect> usablePrimary() const;
    void watchAllScreens();
    void scheduleNotify();

    std::unique_ptr<QObject> context_;
    bool notifyPending_ = false;
};

}  // namespace zandle
