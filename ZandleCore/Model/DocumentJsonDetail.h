#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ZandleCore/Model/DocumentJson.h"

// The parts of the document's JSON form, used by DocumentJson.cpp only.
namespace zandle::documentjson {

// Reads a well-formed document straight from the text; absent when it declines (on any error,
// and on anything unusual), and the checked reader must read the text again.
std::optional<FenceDocument> readFast(std::string_view text);
// Reads through a JSON tree and names the first error and where it is.
DocumentDecodeResult readChecked(std::string_view text);
// Absent when the document holds a NaN or infinite number.
std::optional<std::string> write(const FenceDocument& document);

// The length of the well-formed UTF-8 sequence at p, or 0.
std::size_t utf8Length(const unsigned char* p, const unsigned char* end);

}  // namespace zandle::documentjson
