#include "Platform/DesktopShell/NemoDesktopShell.h"

#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "ZandleCore/Desktop/ProcessRunner.h"

namespace zandle {

NemoDesktopShell::NemoDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                                   Url desktopFolder, MetadataReader readMetadata, std::string gsettings)
    : runner_(runner),
      monitors_(std::move(monitors)),
      desktopFolder_(std::move(desktopFolder)),
      readMetadata_(std::move(readMetadata)),
      gsettings_(std::move(gsettings)) {}

bool NemoDesktopShell::areDesktopIconsHidden() {
    const auto output = runner_.runReadingOutput(gsettings_, {"get", "org.nemo.desktop", "desktop-layout"});
    if (!output || output->status != 0) return false;
    return nemoLayoutShowsIcons(output->standardOutput) == false;
}

void NemoDesktopShell::setDesktopIconsHidden(bool hidden) {
    // The value is GVariant text: the quotes belong to it.
    runner_.run(gsettings_,
                {"set", "org.nemo.desktop", "desktop-layout", hidden ? "'false::false'" : "'true::false'"});
}

std::vector<DesktopIconPosition> NemoDesktopShell::desktopIconPositions() {
    const std::vector<Rect> monitors = monitors_->get();
    std::vector<DesktopIconPosition> positions;
    for (const Url& entry : desktopEntries(desktopFolder_)) {
        const auto text = readMetadata_(entry, "metadata::nemo-icon-position");
        const std::optional<Point> stored = text ? parseIconPositionMetadata(*text) : std::nullopt;
        if (!stored) continue;
        const auto monitorText = readMetadata_(entry, "metadata::monitor");
        const std::optional<int> monitor = monitorText ? parseInteger(*monitorText) : std::optional<int>(0);
        if (!monitor || *monitor < 0) continue;
        const std::optional<Point> point =
            placeOnMonitor(*stored, static_cast<std::size_t>(*monitor), monitors);
        if (point) positions.push_back({entry, point->x, point->y});
    }
    return positions;
}

}  // namespace zandle
