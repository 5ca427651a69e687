/*
 * Reads and switches Finder's desktop icons by running the preference tool and the process killer
 * through the injected runner. Each call is one or two blocking tool runs, and nothing is kept
 * between calls.
 */
#include "ZandleCore/Desktop/DesktopIconsController.h"

#include "ZandleCore/Desktop/ProcessRunner.h"
#include "ZandleCore/Desktop/TextUtilities.h"

namespace zandle {

DesktopIconsController::DesktopIconsController(ProcessRunner& runner)
    : DesktopIconsController(runner, Tools{}) {}

DesktopIconsController::DesktopIconsController(ProcessRunner& runner, Tools tools)
    : runner_(runner), tools_(std::move(tools)) {}

bool DesktopIconsController::areDesktopIconsHidden() {
    const std::optional<ProcessRunner::Output> output =
        runner_.runReadingOutput(tools_.defaults, {"read", "com.apple.finder", "CreateDesktop"});
    if (!output || output->status != 0) return false;
    if (!isValidUtf8(output->standardOutput)) return false;
    // The output is trimmed first, so the newline the tool prints after the value does not stop
    // "0" from matching.
    return trimWhitespace(output->standardOutput) == "0";
}

void DesktopIconsController::setDesktopIconsHidden(bool hidden) {
    run(tools_.defaults, {"write", "com.apple.finder", "CreateDesktop", "-bool", hidden ? "false" : "true"});
    run(tools_.killall, {"Finder"});
}

int DesktopIconsController::run(const std::string& path, const std::vector<std::string>& arguments) {
    return runner_.run(path, arguments);
}

}  // namespace zandle
