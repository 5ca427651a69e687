#include "ZandleCore/Model/FenceSortOrder.h"
#include "ZandleCore/Model/FenceTint.h"

namespace zandle {
namespace {

struct TintRow {
    FenceTint tint;
    std::string_view raw;
    std::string_view display;
};
constexpr TintRow tintRows[] = {
    {FenceTint::neutral, "neutral", "清透"},   {FenceTint::blue, "blue", "湖蓝"},
    {FenceTint::purple, "purple", "紫罗兰"},   {FenceTint::mint, "mint", "薄荷"},
    {FenceTint::amber, "amber", "琥珀"},       {FenceTint::rose, "rose", "蔷薇"},
    {FenceTint::graphite, "graphite", "石墨"},
};

struct SortRow {
    FenceSortOrder order;
    std::string_view raw;
    std::string_view display;
};
constexpr SortRow sortRows[] = {
    {FenceSortOrder::manual, "manual", "手动排列"},
    {FenceSortOrder::name, "name", "按名称"},
    {FenceSortOrder::kind, "kind", "按类型"},
    {FenceSortOrder::dateAdded, "dateAdded", "按添加时间"},
};

}  // namespace

std::string_view rawValue(FenceTint tint) {
    return tintRows[static_cast<int>(tint)].raw;
}
std::string_view displayName(FenceTint tint) {
    return tintRows[static_cast<int>(tint)].display;
}

template <>
std::optional<FenceTint> fromRaw<FenceTint>(std::string_view raw) {
    for (const auto& row : tintRows)
        if (row.raw == raw) return row.tint;
    return std::nullopt;
}

template <>
const std::vector<FenceTint>& allCases<FenceTint>() {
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
std::string_view displayName(FenceSortOrder order) {
    return sortRows[static_cast<int>(order)].display;
}

template <>
std::optional<FenceSortOrder> fromRaw<FenceSortOrder>(std::string_view raw) {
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
