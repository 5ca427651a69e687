#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// ISO 8601 / RFC 3339 in UTC with "Z" and whole seconds, e.g. 2024-05-01T08:30:00Z.
// A fraction of a second is dropped on writing and rejected on reading.
std::string formatIsoDate(Date date);
std::optional<Date> parseIsoDate(std::string_view text);

// The date truncated to whole seconds (what survives a save and a load).
Date wholeSeconds(Date date);

}  // namespace zandle
