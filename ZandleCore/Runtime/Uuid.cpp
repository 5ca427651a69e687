/*
 * Makes, parses, prints and hashes 128-bit ids kept as 16 bytes in text order: random fills them
 * from a per-thread 64-bit generator and stamps version 4, fromString reads the dashed
 * 36-character form, toString writes it back in upper case, and UuidHash mixes the bytes for
 * unordered containers.
 */
#include "ZandleCore/Runtime/Uuid.h"

#include "ZandleCore/Runtime/HexDigit.h"

#include <random>

namespace zandle {
namespace {

// Offsets of the four dashes in the 8-4-4-4-12 text, counting the dashes themselves.
bool isDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

Uuid Uuid::random() {
    // One generator per thread, seeded from the OS: ids are made on the main thread and on
    // background queues alike.
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 16; i += 8) {
        const std::uint64_t word = generator();
        // Each word fills eight bytes low byte first, so two calls cover all 16.
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (j * 8));
    }
    // In the text form this makes character 14 always '4', and the next line makes character 19
    // one of 8, 9, A or B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t byteIndex = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexDigitValue(text[i]);
        // Pairs start only at even offsets within each group, so i + 1 is always a hex digit's
        // place, never a dash or past the end.
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[byteIndex++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

bool Uuid::isNil() const {
    for (auto b : bytes_)
        if (b != 0) return false;
    return true;
}

std::size_t UuidHash::operator()(const Uuid& uuid) const noexcept {
    std::size_t hash = 1469598103934665603ULL;
    // FNV-1a with the 64-bit offset basis and prime: XOR in each byte, then multiply.
    for (auto b : uuid.bytes()) hash = (hash ^ b) * 1099511628211ULL;
    return hash;
}

}  // namespace zandle
