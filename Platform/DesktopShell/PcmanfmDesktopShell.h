#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

class DesktopWindowSource;
class MonitorSnapshot;
class ProcessRunner;

// pcmanfm drawing the desktop. Its icons are "on" while it has a desktop window; switching them off
// ends its desktop, switching them on starts `pcmanfm --desktop` again with the same profile.
// Icon places are the ones the user moved, kept per monitor in desktop-items-<n>.conf.
class PcmanfmDesktopShell final : public DesktopShell {
public:
    struct Paths {
        std::string tool = "pcmanfm";
        Url configHome;     // $XDG_CONFIG_HOME
        Url desktopFolder;  // the folder the desktop shows
        Url processes = "/proc";
    };

    PcmanfmDesktopShell(ProcessRunner& runner, DesktopWindowSource& windows,
                        std::shared_ptr<const MonitorSnapshot> monitors, Paths paths);

    bool areDesktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    std::string backendName() const override { return "pcmanfm"; }
    DesktopWindowIdentity desktopWindowIdentity() const override;
    std::vector<DesktopIconPosition> desktopIconPositions() override;

private:
    // Whether a pcmanfm desktop window exists; notes the profile it runs with.
    bool observeDesktop();
    std::string profile() const;

    ProcessRunner& runner_;
    DesktopWindowSource& windows_;
    std::shared_ptr<const MonitorSnapshot> monitors_;
    Paths paths_;
    mutable std::mutex mutex_;
    std::string profile_ = "default";
};

}  // namespace zandle
