#pragma once

#include <string>

namespace zandle {

// What an empty fence shows in place of its grid: a symbol and a line of text.
struct EmptyFencePlaceholder {
    std::string symbol;
    std::string text;
    bool operator==(const EmptyFencePlaceholder&) const = default;
};

EmptyFencePlaceholder emptyFencePlaceholder(bool isPortal);

}  // namespace zandle
