#pragma once

#include <vector>

#include "Platform/DesktopShell/DesktopShell.h"

namespace zandle {

// A desktop shell for tests: the icons switch is a flag, every switch is recorded, identity and
// icon places are whatever the test sets.
class FakeDesktopShell final : public DesktopShell {
public:
    bool areDesktopIconsHidden() override { return hidden; }
    void setDesktopIconsHidden(bool value) override {
        hidden = value;
        switches.push_back(value);
    }
    std::string backendName() const override { return "fake"; }
    DesktopWindowIdentity desktopWindowIdentity() const override { return identity; }
    std::vector<DesktopIconPosition> desktopIconPositions() override { return positions; }

    bool hidden = false;
    std::vector<bool> switches;
    DesktopWindowIdentity identity{{"fake-desktop"}, {"fake-files"}, false};
    std::vector<DesktopIconPosition> positions;
};

}  // namespace zandle
