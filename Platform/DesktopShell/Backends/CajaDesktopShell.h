#pragma once

#include <memory>
#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/DesktopShell/Backends/GioMetadata.h"

namespace zandle {

class DesktopIconsMemory;
class MonitorSnapshot;
class ProcessRunner;

// caja (MATE) drawing the desktop: the icons follow the setting org.mate.background
// show-desktop-icons (caja takes its desktop window away while it is false), and every icon's place
// is gio metadata: the top-left corner of the icon image in pixels from the screen's top-left.
class CajaDesktopShell final : public DesktopShell {
public:
    CajaDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                     std::shared_ptr<DesktopIconsMemory> memory, Path desktopFolder,
                     MetadataReader readMetadata, std::string gsettings = "gsettings");

    bool areDesktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    std::string backendName() const override { return "caja"; }
    DesktopWindowIdentity desktopWindowIdentity() const override { return {{"Caja"}, {"caja"}, false}; }
    std::vector<DesktopIconPosition> desktopIconPositions() override;

private:
    std::optional<std::string> readSetting();

    ProcessRunner& runner_;
    std::shared_ptr<const MonitorSnapshot> monitors_;
    std::shared_ptr<DesktopIconsMemory> memory_;
    Path desktopFolder_;
    MetadataReader readMetadata_;
    std::string gsettings_;
};

}  // namespace zandle
