#pragma once

#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The folder a portal mirrors: its bookmark, and its path when the portal was made.
struct FenceFolderRef {
    Bytes bookmark;
    std::string fallbackPath;

    bool operator==(const FenceFolderRef&) const = default;
};

}  // namespace zandle
