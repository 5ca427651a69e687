/*
 * Runs caja's desktop through gsettings and gio metadata. The hidden state is org.mate.background
 * show-desktop-icons, read with readSetting. Before icons are hidden, the earlier value is put in
 * DesktopIconsMemory so it can be restored and forgotten. desktopIconPositions reads each desktop
 * entry's caja-icon-position metadata and turns the stored top-left into an icon centre at the
 * current zoom, relative to the first monitor.
 */
#include "Platform/DesktopShell/Backends/CajaDesktopShell.h"

#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopIconsMemory.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "ZandleCore/Runtime/ProcessRunner.h"
#include "ZandleCore/Runtime/TextUtilities.h"

namespace zandle {

CajaDesktopShell::CajaDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                                   std::shared_ptr<DesktopIconsMemory> memory, Path desktopFolder,
                                   MetadataReader readMetadata, std::string gsettings)
    : runner_(runner),
      monitors_(std::move(monitors)),
      memory_(std::move(memory)),
      desktopFolder_(std::move(desktopFolder)),
      readMetadata_(std::move(readMetadata)),
      gsettings_(std::move(gsettings)) {}

std::optional<std::string> CajaDesktopShell::readSetting() {
    const auto output =
        runner_.runReadingOutput(gsettings_, {"get", "org.mate.background", "show-desktop-icons"});
    // A runner failure or a nonzero gsettings exit status both give nothing.
    if (!output || output->status != 0) return std::nullopt;
    return std::string(trimWhitespace(output->standardOutput));
}

bool CajaDesktopShell::areDesktopIconsHidden() {
    const std::optional<std::string> value = readSetting();
    // An unreadable or unparseable setting counts as shown, so only a value that parses as false
    // reports hidden.
    return value && parseGsettingsBoolean(*value) == false;
}

void CajaDesktopShell::setDesktopIconsHidden(bool hidden) {
    const std::optional<std::string> current = readSetting();
    // An unreadable setting is treated as shown, so hiding still records something ("true") to go
    // back to.
    const bool shown = !current || parseGsettingsBoolean(*current) != false;
    if (hidden) {
        // Written before the switch: a crash right after it still leaves the way back.
        if (shown) memory_->remember({"caja", current.value_or("true")});
        runner_.run(gsettings_, {"set", "org.mate.background", "show-desktop-icons", "false"});
        return;
    }
    // The setting is written only when icons are actually off. The record is forgotten either way,
    // so a stale one never survives a show.
    if (!shown) runner_.run(gsettings_, {"set", "org.mate.background", "show-desktop-icons", "true"});
    memory_->forget("caja");
}

std::vector<DesktopIconPosition> CajaDesktopShell::desktopIconPositions() {
    const std::vector<Rect> monitors = monitors_->get();
    // The first monitor is taken as the primary one. With no monitors, positions stay in screen
    // coordinates.
    const Point primary = monitors.empty() ? Point{} : Point{monitors.front().x, monitors.front().y};
    // Places are kept at the standard zoom; the desktop draws them and the icons at its zoom.
    const auto zoom =
        runner_.runReadingOutput(gsettings_, {"get", "org.mate.caja.icon-view", "default-zoom-level"});
    // A failed read or an unrecognised zoom level leaves the scale at 1.
    const double scale = zoom && zoom->status == 0 ? cajaZoomScale(zoom->standardOutput).value_or(1) : 1;
    std::vector<DesktopIconPosition> positions;
    for (const Path& entry : desktopEntries(desktopFolder_)) {
        const auto text = readMetadata_(entry, "metadata::caja-icon-position");
        const std::optional<Point> stored = text ? parseIconPositionMetadata(*text) : std::nullopt;
        if (!stored) continue;
        // The centre is found at the standard icon size and then scaled, because the stored place
        // is in standard-zoom coordinates.
        const Point standard = iconImageCentre(*stored, defaultDesktopIconSize);
        // At scale 1.5, a standard centre of (100, 80) becomes (150, 120).
        const Point centre{standard.x * scale, standard.y * scale};
        positions.push_back({entry, centre.x - primary.x, centre.y - primary.y});
    }
    return positions;
}

}  // namespace zandle
