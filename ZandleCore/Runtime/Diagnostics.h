#pragma once

#include <string_view>

namespace zandle {

// Writes one line "Zandle: <message>\n" to standard error in a single write, so lines from
// several threads never interleave.
void diagnose(std::string_view message);

}  // namespace zandle
