#pragma once

#include <string>
#include <vector>

#include "ZandleCore/Desktop/DesktopIcons.h"

namespace zandle {

class ProcessRunner;

// Finder's desktop icons switch: Finder keeps "CreateDesktop" in the "com.apple.finder" preferences
// and reads it only when it starts, so a change is written with `defaults` and Finder is ended
// (the system starts it again). Stateless apart from where the two tools live.
class DesktopIconsController final : public DesktopIcons {
public:
    struct Tools {
        std::string defaults = "/usr/bin/defaults";
        std::string killall = "/usr/bin/killall";
    };

    // The system's own tools.
    explicit DesktopIconsController(ProcessRunner& runner);
    DesktopIconsController(ProcessRunner& runner, Tools tools);

    // True exactly when the preference reads back as "0"; a missing tool, a failing read (the key
    // was never written) or any other output gives false.
    bool areDesktopIconsHidden() override;
    // Writes the preference (the negation: the key says whether Finder creates the desktop), then
    // ends Finder. Both exit statuses are ignored; the second tool runs whatever the first did.
    void setDesktopIconsHidden(bool hidden) override;

private:
    int run(const std::string& path, const std::vector<std::string>& arguments);

    ProcessRunner& runner_;
    Tools tools_;
};

}  // namespace zandle
