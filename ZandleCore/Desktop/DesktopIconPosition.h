#pragma once

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// Where the desktop file manager placed the icon of one desktop item: x and y have their origin
// at the top-left corner of the main display and y grows downwards (callers convert).
struct DesktopIconPosition {
    Path url;
    double x = 0;
    double y = 0;
    bool operator==(const DesktopIconPosition&) const = default;
};

}  // namespace zandle
