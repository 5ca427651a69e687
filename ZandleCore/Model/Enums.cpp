/*
 * Maps the two fence enumerations to and from their JSON raw strings, with one table each.
 * rawValue indexes the table by the enum's integer value, so each table's rows must stay in enum
 * declaration order. fromRaw searches the table linearly, and allCases copies it once, in table
 * order.
 */
#include "ZandleCore/Model/FenceSortOrder.h"
#include "ZandleCore/Model/FenceTint.h"

namespace zandle {
namespace {

struct TintRow {
    FenceTint tint;
    std::string_view raw;
};
constexpr TintRow tintRows[] = {
    {FenceTint::neutral, "neutral"},   {FenceTint::blue, "blue"},   {FenceTint::purple, "purple"},
    {FenceTint::mint, "mint"},         {FenceTint::amber, "amber"}, {FenceTint::rose, "rose"},
    {FenceTint::graphite, "graphite"},
};

struct SortRow {
    FenceSortOrder order;
    std::string_view raw;
};
constexpr SortRow sortRows[] = {
    {FenceSortOrder::manual, "manual"},
    {FenceSortOrder::name, "name"},
    {FenceSortOrder::kind, "kind"},
    {FenceSortOrder::dateAdded, "dateAdded"},
};

}  // namespace

std::string_view rawValue(FenceTint tint) {
    // Example: FenceTint::mint is 3, and row 3 holds "mint".
    return tintRows[static_cast<int>(tint)].raw;
}

// Matches exactly and case-sensitively, so an unknown string such as "Blue" gives nullopt.
template <>
std::optional<FenceTint> fromRaw<FenceTint>(std::string_view raw) {
    for (const auto& row : tintRows)
        if (row.raw == raw) return row.tint;
    return std::nullopt;
}

template <>
const std::vector<FenceTint>& allCases<FenceTint>() {
    // Built on the first call and kept, so every caller gets the same vector.
    static const std::vector<FenceTint> cases = [] {
        std::vector<FenceTint> all;
        for (const auto& row : tintRows) all.push_back(row.tint);
        return all;
    }();
    return cases;
}

std::string_view rawValue(FenceSortOrder order) {
    return sortRows[static_cast<int>(order)].raw;
}

template <>
std::optional<FenceSortOrder> fromRaw<FenceSortOrder>(std::string_view raw) {
    // Returns the first row whose string matches, and nullopt when none does.
    for (const auto& row : sortRows)
        if (row.raw == raw) return row.order;
    return std::nullopt;
}

template <>
const std::vector<FenceSortOrder>& allCases<FenceSortOrder>() {
    static const std::vector<FenceSortOrder> cases = [] {
        std::vector<FenceSortOrder> all;
        for (const auto& row : sortRows) all.push_back(row.order);
        return all;
    }();
    return cases;
}

}  // namespace zandle
