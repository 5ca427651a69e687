#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// RFC 4648 standard alphabet with "=" padding and no line breaks. Decoding is strict: any other
// character, a wrong length or bad padding gives no value.
std::string base64Encode(const Bytes& bytes);
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace zandle
