#include "Platform/DesktopShell/XfdesktopDesktopShell.h"

#include <fstream>
#include <iterator>

#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "ZandleCore/Desktop/ProcessRunner.h"

namespace zandle {

XfdesktopDesktopShell::XfdesktopDesktopShell(ProcessRunner& runner,
                                             std::shared_ptr<const MonitorSnapshot> monitors, Url configHome,
                                             Url desktopFolder, std::string xfconfQuery)
    : runner_(runner),
      monitors_(std::move(monitors)),
      configHome_(std::move(configHome)),
      desktopFolder_(std::move(desktopFolder)),
      xfconfQuery_(std::move(xfconfQuery)) {}

std::optional<int> XfdesktopDesktopShell::readProperty(const std::string& property) {
    const auto output = runner_.runReadingOutput(xfconfQuery_, {"-c", "xfce4-desktop", "-p", property});
    if (!output || output->status != 0) return std::nullopt;  // unset
    return parseInteger(output->standardOutput);
}

bool XfdesktopDesktopShell::areDesktopIconsHidden() {
    return readProperty("/desktop-icons/style") == 0;
}

void XfdesktopDesktopShell::setDesktopIconsHidden(bool hidden) {
    runner_.run(xfconfQuery_, {"-c", "xfce4-desktop", "-p", "/desktop-icons/style", "-n", "-t", "int", "-s",
                               hidden ? "0" : "2"});
}

double XfdesktopDesktopShell::cellSize(int iconSize) {
    return iconSize * 2.5 + 12;
}

std::vector<DesktopIconPosition> XfdesktopDesktopShell::desktopIconPositions() {
    const std::vector<Rect> monitors = monitors_->get();
    if (monitors.empty()) return {};
    Rect screen = monitors.front();
    for (const Rect& monitor : monitors) screen = screen.united(monitor);
    const std::string name = "icons.screen0-" + std::to_string(static_cast<long>(screen.maxX())) + "x" +
                             std::to_string(static_cast<long>(screen.maxY())) + ".rc";
    std::ifstream in(configHome_ / "xfce4" / "desktop" / name, std::ios::binary);
    if (!in) return {};
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const double cell = cellSize(readProperty("/desktop-icons/icon-size").value_or(48));
    std::vector<DesktopIconPosition> positions;
    for (const StoredIconPlace& place : parseXfdesktopIcons(text)) {
        // Only what the desktop shows: entries of the desktop folder that still exist.
        const Url path(place.name);
        if (path.parent_path() != desktopFolder_ || !isPlainFileName(path.filename().string())) continue;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) continue;
        positions.push_back({path, place.x * cell - monitors.front().x, place.y * cell - monitors.front().y});
    }
    return positions;
}

}  // namespace zandle
