#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zandle {

// The integer setting `name` (for example "Net/DoubleClickTime") from the bytes of an XSETTINGS
// manager's _XSETTINGS_SETTINGS property; absent when it is not there, is not an integer, or the
// bytes are malformed.
std::optional<std::int32_t> xsettingsInteger(const std::vector<std::uint8_t>& bytes, std::string_view name);

}  // namespace zandle
