#pragma once

#include <string>

#include "ZandleCore/Runtime/Uuid.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// One file or folder shown in a fence.
struct FenceItem {
    Uuid id;
    Bytes bookmark;
    std::string fallbackName;
    Date addedAt{};  // the Unix epoch when a stored item has none
    bool managed = false;

    bool operator==(const FenceItem&) const = default;
};

}  // namespace zandle
