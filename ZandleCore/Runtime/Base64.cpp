/*
 * Converts bytes to and from standard Base64 text. The encoder packs each three bytes into a
 * 24-bit value and emits four six-bit characters from the alphabet, padding one or two leftover
 * bytes with "=". The decoder maps each character back through a 256-entry table built at compile
 * time from the same alphabet, and rejects any input that is not in canonical form.
 */
#include "ZandleCore/Runtime/Base64.h"

#include <array>

namespace zandle {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, so one table lookup both decodes a character and
// rejects a stranger.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto decodeTable = makeDecodeTable();

}  // namespace

std::string base64Encode(const Bytes& bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out.push_back(alphabet[v >> 18 & 63]);
        out.push_back(alphabet[v >> 12 & 63]);
        out.push_back(alphabet[v >> 6 & 63]);
        out.push_back(alphabet[v & 63]);
    }
    // One leftover byte, for example "M" (0x4D), gives 0x4D >> 2 = 19 ("T") and (0x4D & 3) << 4 =
    // 16 ("Q"), so "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = bytes[i] << 16;
        out.push_back(alphabet[v >> 18 & 63]);
        out.push_back(alphabet[v >> 12 & 63]);
        out += "==";
    } else if (rest == 2) {
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8;
        out.push_back(alphabet[v >> 18 & 63]);
        out.push_back(alphabet[v >> 12 & 63]);
        out.push_back(alphabet[v >> 6 & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    // Encoded text is always whole groups of four, so any other length fails before any decoding.
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                // Padding only at the end of the last quantum, and only in the last two places.
                if (!last || j < 2) return std::nullopt;
                ++padding;
                values[j] = 0;
                continue;
            }
            // A character after an "=" (as in "ab=c") is not padding at the end, so it is
            // rejected.
            if (padding > 0) return std::nullopt;
            values[j] = decodeTable[static_cast<unsigned char>(c)];
            if (values[j] < 0) return std::nullopt;
        }
        // Padding positions count as zero, so the same shifts serve for full and padded groups.
        const unsigned v = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        // Canonical form: the bits hidden by padding must be zero.
        if (padding == 2 && (values[1] & 0x0F) != 0) return std::nullopt;
        if (padding == 1 && (values[2] & 0x03) != 0) return std::nullopt;
    }
    return out;
}

}  // namespace zandle
