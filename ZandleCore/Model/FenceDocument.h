#pragma once

#include <cstdint>
#include <vector>

#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/Fence.h"

namespace zandle {

// The whole persisted state. A default-constructed document is the default document.
struct FenceDocument {
    std::int64_t version = 1;
    std::vector<Fence> fences;
    AppSettings settings;

    bool operator==(const FenceDocument&) const = default;
};

}  // namespace zandle
