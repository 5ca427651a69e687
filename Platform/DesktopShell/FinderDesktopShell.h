#pragma once

#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "ZandleCore/Desktop/DesktopIconsController.h"

namespace zandle {

class ProcessRunner;

// Finder (macOS): the icons switch through `defaults` and `killall`, the icon places through one
// script request run by `osascript`, its reply printed in source form.
class FinderDesktopShell final : public DesktopShell {
public:
    explicit FinderDesktopShell(ProcessRunner& runner);
    FinderDesktopShell(ProcessRunner& runner, DesktopIconsController::Tools tools, std::string osascript);

    bool areDesktopIconsHidden() override { return controller_.areDesktopIconsHidden(); }
    void setDesktopIconsHidden(bool hidden) override { controller_.setDesktopIconsHidden(hidden); }
    std::string backendName() const override { return "finder"; }
    DesktopWindowIdentity desktopWindowIdentity() const override {
        return {{"Finder"}, {"com.apple.finder"}, false};
    }
    std::vector<DesktopIconPosition> desktopIconPositions() override;

private:
    ProcessRunner& runner_;
    DesktopIconsController controller_;
    std::string osascript_;
};

}  // namespace zandle
