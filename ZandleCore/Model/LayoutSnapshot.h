#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ZandleCore/Model/StoredRect.h"
#include "ZandleCore/Runtime/Uuid.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// A saved arrangement: each fence's frame, roll-up state and stacking rank at one moment.
struct LayoutSnapshot {
    Uuid id;
    std::string name;
    Date date{};
    std::map<Uuid, StoredRect> frames;
    std::map<Uuid, bool> collapsed;
    std::map<Uuid, std::int64_t> zIndexes;

    bool operator==(const LayoutSnapshot&) const = default;
};

}  // namespace zandle
