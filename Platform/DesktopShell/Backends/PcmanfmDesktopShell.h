#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/DesktopShell/Backends/AccessibleDesktopItems.h"
#include "Platform/DesktopShell/DesktopShell.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

class DesktopIconsMemory;
class DesktopWindowSource;
class MonitorSnapshot;
class ProcessRunner;

// pcmanfm drawing the desktop. Its icons are "on" while it has a desktop window; switching them off
// ends its desktop (and pcmanfm with it, unless it has file windows open), switching them on starts
// `pcmanfm --desktop` again with the same profile, with the accessibility bridge loaded. Both return
// once the desktop window has gone or come. Icon places come from the accessibility bus, which shows
// every icon, placed by hand or by pcmanfm, when the desktop runs with the bridge (as every desktop
// Zandle starts does); without it, they are the ones the user moved, kept per monitor in
// desktop-items-<n>.conf, which also fill in any icon the bus left out.
class PcmanfmDesktopShell final : public DesktopShell {
public:
    struct Paths {
        std::string tool = "pcmanfm";
        Path configHome;     // $XDG_CONFIG_HOME
        Path desktopFolder;  // the folder the desktop shows
        Path processes = "/proc";
        // Blocks until a process has ended or the time is up; says whether it ended.
        std::function<bool(std::uint32_t pid, std::chrono::milliseconds timeout)> waitForExit;
        // The children of the desktop windows of the pcmanfm process `pid` (0: not known) on the
        // accessibility bus, read within `timeout`; empty when it is not on the bus.
        std::function<std::vector<AccessibleItem>(std::uint32_t pid, std::chrono::milliseconds timeout)>
            readAccessibleItems;
        // GTK_MODULES as Zandle was started with it, kept for the desktop it starts.
        std::optional<std::string> gtkModules;
    };

    PcmanfmDesktopShell(ProcessRunner& runner, DesktopWindowSource& windows,
                        std::shared_ptr<const MonitorSnapshot> monitors,
                        std::shared_ptr<DesktopIconsMemory> memory, Paths paths);

    // How long a switch waits for the desktop window to go or come, and for pcmanfm to end.
    static constexpr std::chrono::milliseconds desktopGoneTimeout{5000};
    static constexpr std::chrono::milliseconds desktopBackTimeout{10000};
    static constexpr std::chrono::milliseconds exitTimeout{2000};
    // How long reading the icons from the accessibility bus may take before the stored places stand in.
    static constexpr std::chrono::milliseconds accessibleItemsTimeout{2000};

    bool areDesktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    std::string backendName() const override { return "pcmanfm"; }
    DesktopWindowIdentity desktopWindowIdentity() const override;
    std::vector<DesktopIconPosition> desktopIconPositions() override;

private:
    // Whether a pcmanfm desktop window exists; notes the profile it runs with and its process.
    bool observeDesktop();
    std::string profile() const;
    bool profileSeen() const;
    std::uint32_t pid() const;
    // Every icon's place as the accessibility bus shows it; empty when pcmanfm is not on it.
    std::vector<DesktopIconPosition> accessiblePositions(const std::vector<Rect>& monitors, double iconSize);
    // The places of the icons the user moved, from desktop-items-<n>.conf.
    std::vector<DesktopIconPosition> storedPositions(const std::vector<Rect>& monitors, double iconSize);

    ProcessRunner& runner_;
    DesktopWindowSource& windows_;
    std::shared_ptr<const MonitorSnapshot> monitors_;
    std::shared_ptr<DesktopIconsMemory> memory_;
    Paths paths_;
    mutable std::mutex mutex_;
    std::string profile_ = "default";
    bool profileSeen_ = false;
    std::uint32_t pid_ = 0;
};

}  // namespace zandle
