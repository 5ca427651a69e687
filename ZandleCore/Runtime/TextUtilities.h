#pragma once

#include <string>
#include <string_view>

namespace zandle {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);
// `text` without white space and line breaks at either end.
std::string_view trimWhitespace(std::string_view text);

}  // namespace zandle
