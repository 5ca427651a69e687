#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Platform/PointerMonitor/PointerMonitor.h"

namespace zandle {

class XcbConnection;

// Reads the window manager's stacking list with each window's frame, owner, class and type, in
// two pipelined round trips: what never changes for a window (pid, class, type, frame) is read
// once and kept while the window is listed.
class XcbWindowList {
public:
    explicit XcbWindowList(const XcbConnection& connection);

    std::optional<std::vector<ListedWindow>> windows();
    std::optional<ActiveWindow> activeWindow();
    // Net/DoubleClickTime of the XSETTINGS manager, if one runs and sets it.
    std::optional<std::chrono::milliseconds> xsettingsDoubleClickTime();

private:
    XcbWindowList(const XcbConnection& connection, const std::vector<std::uint32_t>& atoms);
    struct Facts {
        std::int32_t pid = 0;
        std::string instance;
        std::string className;
        bool desktopType = false;
        bool ordinaryType = true;  // NORMAL, DIALOG or no type at all
        std::uint32_t frame = 0;   // the root's child that holds the window
    };
    std::unordered_map<std::uint32_t, Facts> readFacts(const std::vector<std::uint32_t>& ids);
    std::uint32_t frameOf(std::uint32_t window);

    const XcbConnection& connection_;
    std::unordered_map<std::uint32_t, Facts> facts_;
    std::uint32_t stacking_, active_, pid_, type_, state_, below_, desktop_, normal_, dialog_;
};

}  // namespace zandle
