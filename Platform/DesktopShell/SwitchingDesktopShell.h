#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/DesktopShell/DesktopShellKind.h"

namespace zandle {

class DesktopWindowSource;

// The desktop shell of whichever file manager draws the desktop: chosen from the desktop windows at
// construction and again at each recheck(), which the owner calls when the desktop window changed.
// With no desktop window at construction, `remembered` (the file manager whose icons Zandle switched
// off, which may have taken its window away with them) is the one to switch back on.
// Every call goes to the backend current at that moment; backends may be called from any thread.
class SwitchingDesktopShell final : public DesktopShell {
public:
    using Factory = std::function<std::shared_ptr<DesktopShell>(DesktopShellKind)>;

    SwitchingDesktopShell(DesktopWindowSource& windows, Factory factory,
                          DesktopShellKind remembered = DesktopShellKind::none);

    // Looks at the desktop windows again; switches backend when another file manager draws the
    // desktop, and says whether it did.
    bool recheck();
    DesktopShellKind kind() const;

    bool areDesktopIconsHidden() override { return current()->areDesktopIconsHidden(); }
    void setDesktopIconsHidden(bool hidden) override { current()->setDesktopIconsHidden(hidden); }
    std::string backendName() const override { return current()->backendName(); }
    DesktopWindowIdentity desktopWindowIdentity() const override {
        return current()->desktopWindowIdentity();
    }
    std::vector<DesktopIconPosition> desktopIconPositions() override {
        return current()->desktopIconPositions();
    }

private:
    std::shared_ptr<DesktopShell> current() const;

    DesktopWindowSource& windows_;
    Factory factory_;
    mutable std::mutex mutex_;
    DesktopShellKind kind_ = DesktopShellKind::none;
    std::shared_ptr<DesktopShell> backend_;
};

}  // namespace zandle
