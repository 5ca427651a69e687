#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZandleCore/Model/StoredRect.h"
#include "ZandleCore/Model/FenceSortOrder.h"
#include "ZandleCore/Model/FenceSource.h"
#include "ZandleCore/Model/FenceTint.h"
#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

// One fence: a translucent panel on the desktop.
struct Fence {
    Uuid id;
    std::string title;
    StoredRect frame;
    bool collapsed = false;
    double expandedHeight = 0;  // 0: no height remembered
    FenceTint tint = FenceTint::neutral;
    FenceSortOrder sortOrder = FenceSortOrder::manual;
    std::optional<double> iconSize;  // absent: the global icon size
    double opacity = 1.0;
    double cornerRadius = 18.0;
    bool clearGlass = false;
    FenceSource source;
    std::int64_t zIndex = 0;

    bool operator==(const Fence&) const = default;
};

}  // namespace zandle
