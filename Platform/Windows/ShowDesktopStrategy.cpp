#include "Platform/Windows/ShowDesktopStrategy.h"

#include <xcb/xcb.h>

#include <algorithm>

#include "Platform/Windows/DesktopFollowingStrategy.h"
#include "Platform/Windows/ShowDesktopPlan.h"
#include "Platform/Windows/XcbAtoms.h"

namespace zandle {

std::unique_ptr<ShowDesktopStrategy> makeShowDesktopStrategy(xcb_connection_t* connection,
                                                             std::uint32_t root) {
    XcbAtoms atoms(connection);
    atoms.intern({"_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "_NET_SUPPORTED", "_NET_SHOWING_DESKTOP"});
    std::string name;
    const std::vector<std::uint32_t> check = atoms.values(root, atoms("_NET_SUPPORTING_WM_CHECK"));
    if (!check.empty()) name = atoms.utf8(check.front(), atoms("_NET_WM_NAME")).value_or("");
    const std::vector<std::uint32_t> supported = atoms.values(root, atoms("_NET_SUPPORTED"));
    const bool showsDesktop =
        std::find(supported.begin(), supported.end(), atoms("_NET_SHOWING_DESKTOP")) != supported.end();
    switch (showDesktopModeFor(name, showsDesktop)) {
        case ShowDesktopMode::desktopLayer:
            return std::make_unique<DesktopLayerStrategy>(connection, root);
        case ShowDesktopMode::transientForDesktop:
            return std::make_unique<TransientForDesktopStrategy>(connection, root);
        case ShowDesktopMode::unchanged:
            break;
    }
    return std::make_unique<UnchangedShowDesktopStrategy>();
}

}  // namespace zandle
