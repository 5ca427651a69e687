#include "Platform/Xcb/XSettings.h"

#include <cstddef>

namespace zandle {

namespace {

constexpr std::uint8_t typeInteger = 0, typeString = 1, typeColor = 2;

std::size_t padded(std::size_t length) {
    return (length + 3) & ~std::size_t{3};
}

// Reads the data in the byte order the property declares; every read is bounds-checked.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool skip(std::size_t count) {
        if (count > bytes_.size() - at_) return false;
        at_ += count;
        return true;
    }
    std::optional<std::uint32_t> card(std::size_t width) {
        if (width > bytes_.size() - at_) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint32_t byte = bytes_[at_ + (bigEndian_ ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        at_ += width;
        return value;
    }
    std::optional<std::string_view> text(std::size_t length) {
        if (length > bytes_.size() - at_) return std::nullopt;
        const std::string_view view(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        return skip(padded(length)) ? std::optional(view) : std::nullopt;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    bool bigEndian_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<std::int32_t> xsettingsInteger(const std::vector<std::uint8_t>& bytes, std::string_view name) {
    if (bytes.size() < 12 || (bytes[0] != 'l' && bytes[0] != 'B' && bytes[0] > 1)) return std::nullopt;
    // The first byte is the order: LSBFirst (0, or 'l') or MSBFirst (1, or 'B').
    const bool bigEndian = bytes[0] == 1 || bytes[0] == 'B';
    Reader reader(bytes, bigEndian);
    reader.skip(8);  // order, padding, serial
    const std::optional<std::uint32_t> count = reader.card(4);
    if (!count) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = reader.card(1);
        if (!type || !reader.skip(1)) return std::nullopt;
        const auto nameLength = reader.card(2);
        if (!nameLength) return std::nullopt;
        const auto settingName = reader.text(*nameLength);
        if (!settingName || !reader.skip(4)) return std::nullopt;  // last-change serial
        switch (*type) {
            case typeInteger: {
                const auto value = reader.card(4);
                if (!value) return std::nullopt;
                if (*settingName == name) return static_cast<std::int32_t>(*value);
                break;
            }
            case typeString: {
                const auto length = reader.card(4);
                if (!length || !reader.text(*length)) return std::nullopt;
                if (*settingName == name) return std::nullopt;
                break;
            }
            case typeColor:
                if (!reader.skip(8)) return std::nullopt;
                if (*settingName == name) return std::nullopt;
                break;
            default:
                return std::nullopt;  // the size of an unknown type is unknown
        }
    }
    return std::nullopt;
}

}  // namespace zandle
