/*
 * Declares the four sort orders of a fence and the rawValue, fromRaw and allCases functions that
 * convert them to and from JSON strings.
 */
#pragma once

#include <optional>
#include <string_view>

#include "ZandleCore/Model/EnumTraits.h"

namespace zandle {

enum class FenceSortOrder { manual, name, kind, dateAdded };

std::string_view rawValue(FenceSortOrder order);
template <>
std::optional<FenceSortOrder> fromRaw<FenceSortOrder>(std::string_view raw);
template <>
const std::vector<FenceSortOrder>& allCases<FenceSortOrder>();

}  // namespace zandle
