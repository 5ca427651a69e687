#include "Platform/DesktopShell/CajaDesktopShell.h"

#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "ZandleCore/Desktop/ProcessRunner.h"

namespace zandle {

CajaDesktopShell::CajaDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                                   Url desktopFolder, MetadataReader readMetadata, std::string gsettings)
    : runner_(runner),
      monitors_(std::move(monitors)),
      desktopFolder_(std::move(desktopFolder)),
      readMetadata_(std::move(readMetadata)),
      gsettings_(std::move(gsettings)) {}

bool CajaDesktopShell::areDesktopIconsHidden() {
    const auto output =
        runner_.runReadingOutput(gsettings_, {"get", "org.mate.background", "show-desktop-icons"});
    if (!output || output->status != 0) return false;
    return parseGsettingsBoolean(output->standardOutput) == false;
}

void CajaDesktopShell::setDesktopIconsHidden(bool hidden) {
    runner_.run(gsettings_, {"set", "org.mate.background", "show-desktop-icons", hidden ? "false" : "true"});
}

std::vector<DesktopIconPosition> CajaDesktopShell::desktopIconPositions() {
    const std::vector<Rect> monitors = monitors_->get();
    const Point primary = monitors.empty() ? Point{} : Point{monitors.front().x, monitors.front().y};
    std::vector<DesktopIconPosition> positions;
    for (const Url& entry : desktopEntries(desktopFolder_)) {
        const auto text = readMetadata_(entry, "metadata::caja-icon-position");
        const std::optional<Point> point = text ? parseIconPositionMetadata(*text) : std::nullopt;
        if (point) positions.push_back({entry, point->x - primary.x, point->y - primary.y});
    }
    return positions;
}

}  // namespace zandle
