#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zandle {

// Every enumeration of the document offers a rawValue(E) overload and these two specialisations:
// construction from its JSON raw value, and all cases in their display order. The names people
// read are the application's, in their language.
template <class E>
std::optional<E> fromRaw(std::string_view raw);

template <class E>
const std::vector<E>& allCases();

}  // namespace zandle
