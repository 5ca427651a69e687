#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

class DesktopIconsMemory;
class MonitorSnapshot;
class ProcessRunner;

// xfdesktop (Xfce): the icons follow the xfconf property /desktop-icons/style of the channel
// xfce4-desktop (0 = none, 1 = minimized application icons, 2 = file icons, unset = 2); icon places are grid
// cells in icons.screen0-<W>x<H>.rc, named after the work area less xfdesktop's margins, with
// icons.screen.latest.rc linking to the one in use.
class XfdesktopDesktopShell final : public DesktopShell {
public:
    XfdesktopDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                          std::shared_ptr<DesktopIconsMemory> memory, Path configHome, Path desktopFolder,
                          std::string xfconfQuery = "xfconf-query");

    bool areDesktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    std::string backendName() const override { return "xfdesktop"; }
    DesktopWindowIdentity desktopWindowIdentity() const override {
        return {{"xfdesktop"}, {"xfdesktop", "thunar"}, false};
    }
    std::vector<DesktopIconPosition> desktopIconPositions() override;

private:
    std::optional<int> readProperty(const std::string& property);
    // The style as xfconf-query prints it, "" when unset; absent when the tool did not run.
    std::optional<std::string> readStyle();

    ProcessRunner& runner_;
    std::shared_ptr<const MonitorSnapshot> monitors_;
    std::shared_ptr<DesktopIconsMemory> memory_;
    Path configHome_;
    Path desktopFolder_;
    std::string xfconfQuery_;
};

}  // namespace zandle
