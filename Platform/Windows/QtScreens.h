#pragma once

#include <memory>

#include "Platform/Windows/Screens.h"

class QObject;

namespace zandle {

// The screens QGuiApplication knows. Changes of the list, of the primary screen or of any
// screen's geometry are reported once per event-loop turn.
class QtScreens final : public Screens {
public:
    QtScreens();
    ~QtScreens() override;

    std::vector<Rect> fullFrames() const override;
    std::optional<Rect> mainVisibleFrame() const override;
    Rect primaryQtGeometry() const override;

private:
    void watchAllScreens();
    void scheduleNotify();

    std::unique_ptr<QObject> context_;
    bool notifyPending_ = false;
};

}  // namespace zandle
