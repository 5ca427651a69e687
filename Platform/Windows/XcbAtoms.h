#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace zandle {

// Interned atoms and the few property reads the window hints need, on a connection owned
// elsewhere (Qt's).
class XcbAtoms {
public:
    explicit XcbAtoms(xcb_connection_t* connection) : connection_(connection) {}

    std::uint32_t operator()(const std::string& name);
    // Interns `names` now, in one round trip, for the calls above to find.
    void intern(const std::vector<std::string>& names);
    // 32-bit items (windows, atoms, cardinals) of a property; empty when it is absent.
    std::vector<std::uint32_t> values(std::uint32_t window, std::uint32_t property);
    std::optional<std::string> utf8(std::uint32_t window, std::uint32_t property);

private:
    xcb_connection_t* connection_;
    std::map<std::string, std::uint32_t> atoms_;
};

}  // namespace zandle
