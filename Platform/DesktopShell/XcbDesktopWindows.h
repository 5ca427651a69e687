#pragma once

#include <cstdint>

#include "Platform/DesktopShell/DesktopEnvironment.h"

namespace zandle {

class XcbConnection;

// The mapped DESKTOP-type windows among the window manager's clients (_NET_CLIENT_LIST) and the
// root window's children.
class XcbDesktopWindows final : public DesktopWindowSource {
public:
    explicit XcbDesktopWindows(const XcbConnection& connection);
    std::vector<DesktopWindowInfo> desktopWindows() override;
    // Wakes on window events read from a connection of its own, so that Qt's events stay Qt's.
    bool waitForDesktopWindows(const DesktopWindowsTest& done, std::chrono::milliseconds timeout) override;

    std::uint32_t clientListAtom() const { return clientList_; }

private:
    XcbDesktopWindows(const XcbConnection& connection, const std::vector<std::uint32_t>& atoms);
    std::vector<std::uint32_t> topLevelWindows() const;

    const XcbConnection& connection_;
    std::uint32_t clientList_;
    std::uint32_t windowType_;
    std::uint32_t desktopType_;
    std::uint32_t pid_;
};

}  // namespace zandle
