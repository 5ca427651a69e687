#pragma once

#include <memory>
#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/DesktopShell/GioMetadata.h"

namespace zandle {

class MonitorSnapshot;
class ProcessRunner;

// nemo-desktop (Cinnamon): the icons follow org.nemo.desktop desktop-layout (show-desktop-icons no
// longer does anything); every icon's place is gio metadata relative to the monitor it names.
class NemoDesktopShell final : public DesktopShell {
public:
    NemoDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                     Url desktopFolder, MetadataReader readMetadata, std::string gsettings = "gsettings");

    bool areDesktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    std::string backendName() const override { return "nemo"; }
    DesktopWindowIdentity desktopWindowIdentity() const override {
        return {{"nemo-desktop"}, {"nemo-desktop", "nemo"}, false};
    }
    std::vector<DesktopIconPosition> desktopIconPositions() override;

private:
    ProcessRunner& runner_;
    std::shared_ptr<const MonitorSnapshot> monitors_;
    Url desktopFolder_;
    MetadataReader readMetadata_;
    std::string gsettings_;
};

}  // namespace zandle
