#include "Platform/DesktopShell/Backends/XfdesktopDesktopShell.h"

#include <fstream>
#include <iterator>

#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopIconsMemory.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "ZandleCore/Runtime/ProcessRunner.h"
#include "ZandleCore/Runtime/TextUtilities.h"

namespace zandle {

using Arguments = std::vector<std::string>;

XfdesktopDesktopShell::XfdesktopDesktopShell(ProcessRunner& runner,
                                             std::shared_ptr<const MonitorSnapshot> monitors,
                                             std::shared_ptr<DesktopIconsMemory> memory, Path configHome,
                                             Path desktopFolder, std::string xfconfQuery)
    : runner_(runner),
      monitors_(std::move(monitors)),
      memory_(std::move(memory)),
      configHome_(std::move(configHome)),
      desktopFolder_(std::move(desktopFolder)),
      xfconfQuery_(std::move(xfconfQuery)) {}

std::optional<int> XfdesktopDesktopShell::readProperty(const std::string& property) {
    const auto output = runner_.runReadingOutput(xfconfQuery_, {"-c", "xfce4-desktop", "-p", property});
    if (!output || output->status != 0) return std::nullopt;  // unset
    return parseInteger(output->standardOutput);
}

std::optional<std::string> XfdesktopDesktopShell::readStyle() {
    const auto output =
        runner_.runReadingOutput(xfconfQuery_, {"-c", "xfce4-desktop", "-p", "/desktop-icons/style"});
    if (!output) return std::nullopt;
    if (output->status != 0) return std::string();  // the property does not exist
    return std::string(trimWhitespace(output->standardOutput));
}

bool XfdesktopDesktopShell::areDesktopIconsHidden() {
    return readProperty("/desktop-icons/style") == 0;
}

void XfdesktopDesktopShell::setDesktopIconsHidden(bool hidden) {
    const Arguments style = {"-c", "xfce4-desktop", "-p", "/desktop-icons/style"};
    const auto with = [&style](std::initializer_list<std::string> more) {
        Arguments arguments = style;
        arguments.insert(arguments.end(), more);
        return arguments;
    };
    const std::optional<std::string> current = readStyle();
    const bool shown = !current || parseInteger(*current) != 0;
    if (hidden) {
        if (current && shown) memory_->remember({"xfdesktop", *current});
        runner_.run(xfconfQuery_, with({"-n", "-t", "int", "-s", "0"}));
        return;
    }
    if (!shown) {
        const std::optional<HiddenDesktopIcons> record = memory_->recall();
        const bool recorded = record && record->backend == "xfdesktop";
        const std::optional<int> earlier = recorded ? parseInteger(record->earlierValue) : std::nullopt;
        if (recorded && record->earlierValue.empty()) {
            runner_.run(xfconfQuery_, with({"-r"}));  // it was unset: xfdesktop's own default again
        } else {
            const int value = earlier && *earlier > 0 ? *earlier : 2;
            runner_.run(xfconfQuery_, with({"-n", "-t", "int", "-s", std::to_string(value)}));
        }
    }
    memory_->forget("xfdesktop");
}

namespace {

// The icon file xfdesktop uses now: the target of icons.screen.latest.rc, or else the newest
// icons.screen0-<W>x<H>.rc.
std::optional<Path> currentIconFile(const Path& folder) {
    std::error_code error;
    const Path latest = std::filesystem::canonical(folder / "icons.screen.latest.rc", error);
    if (!error && xfdesktopWorkAreaFromFileName(latest.filename().string())) return latest;
    std::optional<Path> newest;
    std::filesystem::file_time_type newestTime;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!xfdesktopWorkAreaFromFileName(entry.path().filename().string()) || !entry.is_regular_file(error))
            continue;
        const auto time = entry.last_write_time(error);
        if (error || (newest && time <= newestTime)) continue;
        newest = entry.path();
        newestTime = time;
    }
    return newest;
}

}  // namespace

std::vector<DesktopIconPosition> XfdesktopDesktopShell::desktopIconPositions() {
    const std::vector<Rect> monitors = monitors_->get();
    if (monitors.empty()) return {};
    const std::optional<Path> file = currentIconFile(configHome_ / "xfce4" / "desktop");
    if (!file) return {};
    std::ifstream in(*file, std::ios::binary);
    if (!in) return {};
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const std::optional<Size> workArea = xfdesktopWorkAreaFromFileName(file->filename().string());
    const std::optional<int> iconSize = readProperty("/desktop-icons/icon-size");
    const XfdesktopGrid grid = xfdesktopGrid(iconSize.value_or(int(defaultDesktopIconSize)), *workArea);
    std::vector<DesktopIconPosition> positions;
    for (const StoredIconPlace& place : parseXfdesktopIcons(text)) {
        // Only what the desktop shows: entries of the desktop folder that still exist.
        const Path path(place.name);
        if (path.parent_path() != desktopFolder_ || !isPlainFileName(path.filename().string())) continue;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) continue;
        const Point centre = grid.centre(place.x, place.y);
        positions.push_back({path, centre.x - monitors.front().x, centre.y - monitors.front().y});
    }
    return positions;
}

}  // namespace zandle
