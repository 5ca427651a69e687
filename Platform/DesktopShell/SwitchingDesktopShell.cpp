#include "Platform/DesktopShell/SwitchingDesktopShell.h"

#include "Platform/DesktopShell/DesktopEnvironment.h"

namespace zandle {

SwitchingDesktopShell::SwitchingDesktopShell(DesktopWindowSource& windows, Factory factory,
                                             DesktopShellKind remembered)
    : windows_(windows), factory_(std::move(factory)), backend_(std::make_shared<NoDesktopShell>()) {
    std::vector<WindowClassFacts> facts;
    for (const DesktopWindowInfo& window : windows_.desktopWindows()) facts.push_back(window.facts);
    kind_ = chooseDesktopShellKind(remembered, facts);
    if (kind_ == DesktopShellKind::none) return;
    backend_ = factory_(kind_);
    if (!backend_) backend_ = std::make_shared<NoDesktopShell>();
}

bool SwitchingDesktopShell::recheck() {
    std::vector<WindowClassFacts> facts;
    for (const DesktopWindowInfo& window : windows_.desktopWindows()) facts.push_back(window.facts);
    const DesktopShellKind previous = kind();
    const DesktopShellKind next = chooseDesktopShellKind(previous, facts);
    if (next == previous) return false;
    std::shared_ptr<DesktopShell> backend = factory_(next);
    if (!backend) backend = std::make_shared<NoDesktopShell>();
    {
        const std::lock_guard lock(mutex_);
        kind_ = next;
        backend_ = std::move(backend);
    }
    return true;
}

DesktopShellKind SwitchingDesktopShell::kind() const {
    const std::lock_guard lock(mutex_);
    return kind_;
}

std::shared_ptr<DesktopShell> SwitchingDesktopShell::current() const {
    const std::lock_guard lock(mutex_);
    return backend_;
}

}  // namespace zandle
