#include "Platform/DesktopShell/FinderDesktopShell.h"

#include "ZandleCore/Desktop/FinderDesktopReply.h"
#include "ZandleCore/Desktop/ProcessRunner.h"

namespace zandle {

FinderDesktopShell::FinderDesktopShell(ProcessRunner& runner)
    : FinderDesktopShell(runner, DesktopIconsController::Tools{}, "/usr/bin/osascript") {}

FinderDesktopShell::FinderDesktopShell(ProcessRunner& runner, DesktopIconsController::Tools tools,
                                       std::string osascript)
    : runner_(runner), controller_(runner, std::move(tools)), osascript_(std::move(osascript)) {}

std::vector<DesktopIconPosition> FinderDesktopShell::desktopIconPositions() {
    // "-s s" prints the reply in source form, which keeps the two lists apart.
    std::vector<std::string> arguments = {"-s", "s"};
    for (const std::string& line : finderDesktopScriptLines()) {
        arguments.push_back("-e");
        arguments.push_back(line);
    }
    const auto output = runner_.runReadingOutput(osascript_, arguments);
    if (!output || output->status != 0) return {};  // refused (automation permission) or no Finder
    return parseFinderDesktopReply(output->standardOutput);
}

}  // namespace zandle
