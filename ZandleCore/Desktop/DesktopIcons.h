#pragma once

#include <string>

namespace zandle {

// The desktop file manager's own icons: whether they are switched off, and the switch itself.
// Both calls block until the tools they run have finished.
class DesktopIcons {
public:
    virtual ~DesktopIcons() = default;
    virtual bool areDesktopIconsHidden() = 0;
    virtual void setDesktopIconsHidden(bool hidden) = 0;
    // The name people know the running desktop file manager by ("Caja"); empty when none runs.
    virtual std::string fileManagerName() const { return {}; }
};

// Used where no desktop file manager can be switched: nothing is hidden, nothing changes.
class NoDesktopIcons final : public DesktopIcons {
public:
    bool areDesktopIconsHidden() override { return false; }
    void setDesktopIconsHidden(bool) override {}
};

}  // namespace zandle
