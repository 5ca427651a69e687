#pragma once

#include <string>
#include <vector>

#include "ZandleCore/Desktop/DesktopIconPosition.h"
#include "ZandleCore/Desktop/DesktopIcons.h"

namespace zandle {

// How to recognise the program that draws the desktop: its desktop window, and the application
// that counts as the file manager being front-most. Names are compared with both parts of
// WM_CLASS (instance and class), ignoring case.
struct DesktopWindowIdentity {
    std::vector<std::string> windowClasses;
    std::vector<std::string> applicationIds;
    // With no desktop file manager the root window is the bare desktop.
    bool rootIsDesktop = false;
    bool operator==(const DesktopWindowIdentity&) const = default;
};

// What is known about one top-level window.
struct WindowClassFacts {
    std::string instance;
    std::string className;
    bool isDesktopType = false;  // _NET_WM_WINDOW_TYPE_DESKTOP
};

// Whether `window` is the desktop file manager's desktop window.
bool isDesktopWindow(const DesktopWindowIdentity& identity, const WindowClassFacts& window);
// Whether the application named `instance`/`className` is the desktop file manager.
bool isDesktopFileManager(const DesktopWindowIdentity& identity, const std::string& instance,
                          const std::string& className);

// The program that draws the desktop and its icons, as Zandle relies on it: switching its icons
// off and on, recognising its desktop window, and where it placed each desktop icon.
class DesktopShell : public DesktopIcons {
public:
    // "pcmanfm", "caja", "nemo", "xfdesktop" or "none".
    virtual std::string backendName() const = 0;
    // "pcmanfm", "Caja", "Nemo" or "xfdesktop", as each spells itself; empty for none.
    std::string fileManagerName() const final;
    virtual DesktopWindowIdentity desktopWindowIdentity() const = 0;
    // Every desktop icon whose place is known: the centre of its icon image, with x, y measured
    // from the top-left corner of the primary monitor, y growing downwards. Blocking; may be
    // called from any thread.
    virtual std::vector<DesktopIconPosition> desktopIconPositions() = 0;
};

// The do-nothing shell: no desktop file manager, the root window is the desktop, no icons.
class NoDesktopShell final : public DesktopShell {
public:
    bool areDesktopIconsHidden() override { return false; }
    void setDesktopIconsHidden(bool) override {}
    std::string backendName() const override { return "none"; }
    DesktopWindowIdentity desktopWindowIdentity() const override { return {{}, {}, true}; }
    std::vector<DesktopIconPosition> desktopIconPositions() override { return {}; }
};

}  // namespace zandle
