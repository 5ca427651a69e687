/*
 * Declares the seven fence tints and their rawValue, fromRaw and allCases conversions to and from
 * JSON strings.
 */
#pragma once

#include <optional>
#include <string_view>

#include "ZandleCore/Model/EnumTraits.h"

namespace zandle {

enum class FenceTint { neutral, blue, purple, mint, amber, rose, graphite };

std::string_view rawValue(FenceTint tint);
template <>
std::optional<FenceTint> fromRaw<FenceTint>(std::string_view raw);
template <>
const std::vector<FenceTint>& allCases<FenceTint>();

}  // namespace zandle
