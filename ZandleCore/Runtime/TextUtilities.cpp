/*
 * isValidUtf8 reads each multi-byte sequence from its lead byte and requires the right number of
 * continuation bytes. It rejects overlong forms, values above U+10FFFF and surrogates.
 * trimWhitespace returns a view into its input, so the input must outlive the result.
 */
#include "ZandleCore/Runtime/TextUtilities.h"

#include <cstdint>

namespace zandle {

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The smallest code point each length may carry: C0 80 decodes to 0, below 0x80 for length
        // 2, so it is rejected as overlong.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF) return false;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
        i += length;
    }
    return true;
}

std::string_view trimWhitespace(std::string_view text) {
    constexpr std::string_view whitespace = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(whitespace);
    // Empty or all-whitespace text gives an empty view.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(whitespace);
    return text.substr(first, last - first + 1);
}

}  // namespace zandle
