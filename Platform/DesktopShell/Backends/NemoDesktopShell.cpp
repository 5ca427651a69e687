/*
 * Runs nemo's desktop through gsettings and gio metadata. The hidden state is the org.nemo.desktop
 * desktop-layout string, read with readLayout. Before icons are hidden, the current layout goes
 * into DesktopIconsMemory, and showing them restores that layout when it still shows icons, then
 * forgets the record. desktopIconPositions reads each entry's nemo-icon-position and monitor
 * metadata and places the icon centre on that monitor.
 */
#include "Platform/DesktopShell/Backends/NemoDesktopShell.h"

#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopIconsMemory.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "ZandleCore/Runtime/ProcessRunner.h"
#include "ZandleCore/Runtime/TextUtilities.h"

namespace zandle {

NemoDesktopShell::NemoDesktopShell(ProcessRunner& runner, std::shared_ptr<const MonitorSnapshot> monitors,
                                   std::shared_ptr<DesktopIconsMemory> memory, Path desktopFolder,
                                   MetadataReader readMetadata, std::string gsettings)
    : runner_(runner),
      monitors_(std::move(monitors)),
      memory_(std::move(memory)),
      desktopFolder_(std::move(desktopFolder)),
      readMetadata_(std::move(readMetadata)),
      gsettings_(std::move(gsettings)) {}

std::optional<std::string> NemoDesktopShell::readLayout() {
    const auto output = runner_.runReadingOutput(gsettings_, {"get", "org.nemo.desktop", "desktop-layout"});
    if (!output || output->status != 0) return std::nullopt;
    return std::string(trimWhitespace(output->standardOutput));
}

bool NemoDesktopShell::areDesktopIconsHidden() {
    const std::optional<std::string> layout = readLayout();
    // Only a layout that reads as having no icons counts as hidden. An unreadable or unrecognised
    // layout does not.
    return layout && nemoLayoutShowsIcons(*layout) == false;
}

void NemoDesktopShell::setDesktopIconsHidden(bool hidden) {
    const std::optional<std::string> current = readLayout();
    const bool shown = !current || nemoLayoutShowsIcons(*current) != false;
    // Values are GVariant text: the quotes belong to them.
    if (hidden) {
        // Unlike caja, nothing is recorded when the layout could not be read, because there is no
        // real earlier value to restore.
        if (current && shown) memory_->remember({"nemo", *current});
        runner_.run(gsettings_, {"set", "org.nemo.desktop", "desktop-layout", "'false::false'"});
        return;
    }
    if (!shown) {
        // The user's layout from before, when one was recorded and reads as a layout with icons.
        std::string layout = "'true::false'";
        const std::optional<HiddenDesktopIcons> record = memory_->recall();
        // A record from another backend, or one whose layout would still hide icons, falls back to
        // 'true::false'.
        if (record && record->backend == "nemo" && nemoLayoutShowsIcons(record->earlierValue) == true)
            layout = quotedNemoLayout(record->earlierValue);
        runner_.run(gsettings_, {"set", "org.nemo.desktop", "desktop-layout", layout});
    }
    // The record is forgotten even when nothing had to be written, so a shown desktop never keeps
    // one.
    memory_->forget("nemo");
}

std::vector<DesktopIconPosition> NemoDesktopShell::desktopIconPositions() {
    const std::vector<Rect> monitors = monitors_->get();
    std::vector<DesktopIconPosition> positions;
    for (const Path& entry : desktopEntries(desktopFolder_)) {
        const auto text = readMetadata_(entry, "metadata::nemo-icon-position");
        const std::optional<Point> stored = text ? parseIconPositionMetadata(*text) : std::nullopt;
        if (!stored) continue;
        const auto monitorText = readMetadata_(entry, "metadata::monitor");
        // A missing monitor key means monitor 0. Text that does not parse as an integer skips the
        // entry, as does a negative value below.
        const std::optional<int> monitor = monitorText ? parseInteger(*monitorText) : std::optional<int>(0);
        if (!monitor || *monitor < 0) continue;
        const std::optional<Point> point = placeOnMonitor(iconImageCentre(*stored, defaultDesktopIconSize),
                                                          static_cast<std::size_t>(*monitor), monitors);
        // placeOnMonitor yields final coordinates, so no primary-origin offset is taken here.
        // Entries it cannot place are skipped.
        if (point) positions.push_back({entry, point->x, point->y});
    }
    return positions;
}

}  // namespace zandle
