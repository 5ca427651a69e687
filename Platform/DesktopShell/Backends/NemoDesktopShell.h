#pragma once

#include <memory>
#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/DesktopShell/Backends/GioMetadata.h"

namespace zandle {

class DesktopIconsMemory;
class MonitorSnapshot;
class ProcessRunner;

// nemo-desktop (Cinnamon): the icons follow org.nemo.desktop desktop-layout (show-desktop-icons no
// longer does anything; the layout says per monitor whether it shows icons, "'true::true'" for
// both); every icon's place is gio metadata, the top-left corner of the icon image relative to the
// monitor it names.
class NemoDesktopShell final : public DesktopShell {
public:
    NemoDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                     std::shared_ptr<DesktopIconsMemory> memory, Path desktopFolder,
                     MetadataReader readMetadata, std::string gsettings = "gsettings");

    bool areDesktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    std::string backendName() const override { return "nemo"; }
    DesktopWindowIdentity desktopWindowIdentity() const override {
        return {{"nemo-desktop"}, {"nemo-desktop", "nemo"}, false};
    }
    std::vector<DesktopIconPosition> desktopIconPositions() override;

private:
    std::optional<std::string> readLayout();

    ProcessRunner& runner_;
    std::shared_ptr<const MonitorSnapshot> monitors_;
    std::shared_ptr<DesktopIconsMemory> memory_;
    Path desktopFolder_;
    MetadataReader readMetadata_;
    std::string gsettings_;
};

}  // namespace zandle
