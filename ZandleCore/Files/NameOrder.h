#pragma once

#include <string>
#include <string_view>

namespace zandle {

// Locale-aware name orders (ICU collators for the current locale, one clone per thread, so they
// may be used from any thread). Names are UTF-8; invalid bytes compare as U+FFFD.
namespace NameOrder {

// The file manager's order (localizedStandardCompare): case breaks ties only, digit runs compare
// by numeric value ("file9" < "file10"). Negative, zero or positive like strcmp.
int compareStandard(std::string_view a, std::string_view b);
// Plain locale collation (localizedCompare): digits compare one by one; used for extensions.
int compareLocalized(std::string_view a, std::string_view b);

// Sort keys for the two orders: comparing two keys bytewise (std::string's operator<) gives the
// same order as the comparison above. Cheaper when one name takes part in many comparisons.
std::string standardSortKey(std::string_view name);
std::string localizedSortKey(std::string_view name);
// standardSortKey() appended to `keys`, for many keys kept in one buffer.
void appendStandardSortKey(std::string_view name, std::string& keys);

}  // namespace NameOrder
}  // namespace zandle
