#include "Platform/DesktopShell/Backends/PcmanfmDesktopShell.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopIconsMemory.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "Platform/DesktopShell/DesktopShellKind.h"
#include "Platform/DesktopShell/Backends/GioMetadata.h"
#include "ZandleCore/Runtime/ProcessRunner.h"
#include "ZandleCore/Files/BookmarkResolver.h"

namespace zandle {

namespace {

std::optional<std::string> readFile(const Path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The arguments a running process was started with, without the program itself.
std::vector<std::string> processArguments(const Path& processes, std::uint32_t pid) {
    const std::optional<std::string> commandLine = readFile(processes / std::to_string(pid) / "cmdline");
    std::vector<std::string> arguments;
    if (!commandLine) return arguments;
    std::size_t start = 0;
    while (start < commandLine->size()) {
        const std::size_t end = std::min(commandLine->find('\0', start), commandLine->size());
        arguments.push_back(commandLine->substr(start, end - start));
        start = end + 1;
    }
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

bool showsPcmanfmDesktop(const std::vector<DesktopWindowInfo>& windows) {
    for (const DesktopWindowInfo& window : windows)
        if (desktopShellKindForWindow(window.facts) == DesktopShellKind::pcmanfm) return true;
    return false;
}

}  // namespace

PcmanfmDesktopShell::PcmanfmDesktopShell(ProcessRunner& runner, DesktopWindowSource& windows,
                                         std::shared_ptr<const MonitorSnapshot> monitors,
                                         std::shared_ptr<DesktopIconsMemory> memory, Paths paths)
    : runner_(runner),
      windows_(windows),
      monitors_(std::move(monitors)),
      memory_(std::move(memory)),
      paths_(std::move(paths)) {
    observeDesktop();
}

bool PcmanfmDesktopShell::observeDesktop() {
    for (const DesktopWindowInfo& window : windows_.desktopWindows()) {
        if (desktopShellKindForWindow(window.facts) != DesktopShellKind::pcmanfm) continue;
        if (window.pid != 0) {
            const std::string profile = pcmanfmProfile(processArguments(paths_.processes, window.pid));
            const std::lock_guard lock(mutex_);
            profile_ = profile;
            profileSeen_ = true;
            pid_ = window.pid;
        }
        return true;
    }
    return false;
}

std::string PcmanfmDesktopShell::profile() const {
    const std::lock_guard lock(mutex_);
    return profile_;
}

bool PcmanfmDesktopShell::profileSeen() const {
    const std::lock_guard lock(mutex_);
    return profileSeen_;
}

std::uint32_t PcmanfmDesktopShell::pid() const {
    const std::lock_guard lock(mutex_);
    return pid_;
}

bool PcmanfmDesktopShell::areDesktopIconsHidden() {
    return !observeDesktop();
}

void PcmanfmDesktopShell::setDesktopIconsHidden(bool hidden) {
    const bool shown = observeDesktop();
    if (hidden) {
        if (!shown) return;  // no desktop to end
        // pcmanfm takes its window away with the icons: only this record says whose desktop to bring back.
        memory_->remember({"pcmanfm", profile()});
        const std::uint32_t process = pid();
        // Talks to the running instance and returns before the desktop has gone.
        runner_.run(paths_.tool, {"--desktop-off"});
        windows_.waitForDesktopWindows([](const auto& windows) { return !showsPcmanfmDesktop(windows); },
                                       desktopGoneTimeout);
        // A request to start the desktop that reaches an instance still on its way out is lost.
        if (process != 0 && paths_.waitForExit) paths_.waitForExit(process, exitTimeout);
        return;
    }
    if (shown) {
        memory_->forget("pcmanfm");
        return;
    }
    // The profile of the desktop seen running, or else of the one hidden before a restart.
    std::string startProfile = profile();
    const std::optional<HiddenDesktopIcons> record = memory_->recall();
    if (record && record->backend == "pcmanfm" && !profileSeen() && isPlainFileName(record->earlierValue))
        startProfile = record->earlierValue;
    // The desktop is a long-running process of its own; a running instance takes the request over
    // and the started one exits. The bridge puts the desktop on the accessibility bus, the one
    // place that tells where pcmanfm put icons nobody moved.
    runner_.startDetached("env", {"GTK_MODULES=" + gtkModulesWithAccessibility(paths_.gtkModules),
                                  paths_.tool, "--desktop", "--profile", startProfile});
    if (windows_.waitForDesktopWindows(showsPcmanfmDesktop, desktopBackTimeout)) {
        observeDesktop();
        memory_->forget("pcmanfm");
    }
}

DesktopWindowIdentity PcmanfmDesktopShell::desktopWindowIdentity() const {
    return {{"pcmanfm"}, {"pcmanfm"}, false};
}

std::vector<DesktopIconPosition> PcmanfmDesktopShell::desktopIconPositions() {
    const std::vector<Rect> monitors = monitors_->get();
    if (monitors.empty()) return {};
    const std::optional<std::string> libfm = readFile(paths_.configHome / "libfm" / "libfm.conf");
    const double iconSize =
        (libfm ? libfmBigIconSize(*libfm) : std::nullopt).value_or(defaultDesktopIconSize);
    std::vector<DesktopIconPosition> positions = accessiblePositions(monitors, iconSize);
    // Stored places stand in for whatever the bus did not show (all of it when pcmanfm is not on it).
    for (DesktopIconPosition& stored : storedPositions(monitors, iconSize)) {
        const bool known =
            std::any_of(positions.begin(), positions.end(),
                        [&](const DesktopIconPosition& shown) { return shown.url == stored.url; });
        if (!known) positions.push_back(std::move(stored));
    }
    return positions;
}

std::vector<DesktopIconPosition> PcmanfmDesktopShell::accessiblePositions(const std::vector<Rect>& monitors,
                                                                          double iconSize) {
    if (!paths_.readAccessibleItems) return {};
    observeDesktop();
    const std::vector<AccessibleItem> items = paths_.readAccessibleItems(pid(), accessibleItemsTimeout);
    if (items.empty()) return {};
    std::vector<ShownEntry> entries;
    for (const Path& entry : desktopEntries(paths_.desktopFolder))
        entries.push_back({entry, BookmarkResolver::displayName(entry)});
    return matchAccessibleItems(
        items, entries, [iconSize](const Rect& extents) { return pcmanfmItemIconCentre(extents, iconSize); },
        {monitors.front().x, monitors.front().y});
}

std::vector<DesktopIconPosition> PcmanfmDesktopShell::storedPositions(const std::vector<Rect>& monitors,
                                                                      double iconSize) {
    const Path folder = paths_.configHome / "pcmanfm" / profile();
    std::vector<DesktopIconPosition> positions;
    for (std::size_t monitor = 0; monitor < monitors.size(); ++monitor) {
        const auto text = readFile(folder / ("desktop-items-" + std::to_string(monitor) + ".conf"));
        if (!text) continue;
        for (const StoredIconPlace& place : parsePcmanfmDesktopItems(*text)) {
            const Path path = paths_.desktopFolder / place.name;
            std::error_code error;
            if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) continue;
            const std::optional<Point> point =
                placeOnMonitor(pcmanfmIconCentre({place.x, place.y}, iconSize), monitor, monitors);
            if (point) positions.push_back({path, point->x, point->y});
        }
    }
    return positions;
}

}  // namespace zandle
