/*
 * Tests xsettingsInteger against XSETTINGS properties built byte by byte. SettingsBytes writes the
 * byte-order flag, a serial and a setting count. Each integer, string or color call then appends a
 * padded header and value, and rewrites the count in place. The tests read integers lying past
 * string and colour settings in both byte orders. They also check that truncated, mis-ordered,
 * oversized or unknown-typed buffers give nullopt.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Xcb/XSettings.h"

namespace zandle {
namespace {

// Builds an XSETTINGS property in either byte order.
class SettingsBytes {
public:
    explicit SettingsBytes(bool bigEndian) : big_(bigEndian) {
        bytes.push_back(bigEndian ? 1 : 0);
        pad(3);
        card(4, 7);  // serial
        // The count occupies bytes 8 to 11; header() rewrites it after each appended setting, so
        // it always equals the settings added so far.
        card(4, 0);  // count, filled in by add*
    }
    SettingsBytes& integer(const std::string& name, std::int32_t value) {
        header(0, name);
        card(4, static_cast<std::uint32_t>(value));
        return *this;
    }
    SettingsBytes& string(const std::string& name, const std::string& value) {
        header(1, name);
        card(4, static_cast<std::uint32_t>(value.size()));
        text(value);
        return *this;
    }
    SettingsBytes& color(const std::string& name) {
        header(2, name);
        // A colour value takes 8 bytes, zeroed here; the reader must step over it to reach the
        // settings after it.
        pad(8);
        return *this;
    }
    std::vector<std::uint8_t> bytes;

private:
    void header(std::uint8_t type, const std::string& name) {
        bytes.push_back(type);
        pad(1);
        card(2, static_cast<std::uint32_t>(name.size()));
        text(name);
        card(4, 1);  // last-change serial
        ++count_;
        // Stores count_ into bytes 8 to 11 in the chosen order, e.g. a count of 3 gives 0,0,0,3
        // big-endian and 3,0,0,0 little-endian.
        for (int i = 0; i < 4; ++i)
            bytes[8 + i] = static_cast<std::uint8_t>(count_ >> (big_ ? 8 * (3 - i) : 8 * i));
    }
    void card(int width, std::uint32_t value) {
        for (int i = 0; i < width; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (big_ ? 8 * (width - 1 - i) : 8 * i)));
    }
    void text(const std::string& value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        // Pads to a multiple of four: the 13-byte "Net/ThemeName" gets 3 zero bytes, the 7-byte
        // "Adwaita" gets 1.
        pad((4 - value.size() % 4) % 4);
    }
    void pad(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    bool big_;
    std::uint32_t count_ = 0;
};

TEST(XSettings, ReadsTheDoubleClickTimeInEitherByteOrderPastOtherSettings) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MSB first" : "LSB first");
        SettingsBytes settings(big);
        settings.string("Net/ThemeName", "Adwaita")
            .color("Gtk/Color")
            .integer("Net/DoubleClickDistance", 5)
            .integer("Net/DoubleClickTime", 250)
            .integer("Xft/DPI", -1);
        EXPECT_EQ(xsettingsInteger(settings.bytes, "Net/DoubleClickTime"), 250);
        EXPECT_EQ(xsettingsInteger(settings.bytes, "Xft/DPI"), -1);
        EXPECT_EQ(xsettingsInteger(settings.bytes, "Net/DoubleClick"), std::nullopt) << "names match whole";
        EXPECT_EQ(xsettingsInteger(settings.bytes, "Net/ThemeName"), std::nullopt)
            << "a string is no integer";
    }
}

TEST(XSettings, MalformedBytesGiveNothing) {
    SettingsBytes good(false);
    good.string("Net/ThemeName", "Adwaita").integer("Net/DoubleClickTime", 250);
    const std::vector<std::uint8_t>& bytes = good.bytes;
    // Every proper prefix, from empty up to one byte short, must give nothing rather than read
    // past the end.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(xsettingsInteger(cut, "Net/DoubleClickTime"), std::nullopt) << "cut at " << size;
    }
    std::vector<std::uint8_t> badOrder = bytes;
    badOrder[0] = 7;
    EXPECT_EQ(xsettingsInteger(badOrder, "Net/DoubleClickTime"), std::nullopt);
    std::vector<std::uint8_t> hugeName = bytes;
    // After the 12-byte header the first setting has its type at 12, a pad at 13 and its name
    // length at 14 and 15, low byte first here; 0xffff exceeds the buffer.
    hugeName[14] = 0xff;  // the first setting's name length
    hugeName[15] = 0xff;
    EXPECT_EQ(xsettingsInteger(hugeName, "Net/DoubleClickTime"), std::nullopt);
    std::vector<std::uint8_t> unknownType = bytes;
    // The first setting's type byte; 9 matches none of the types 0, 1 and 2 that the builder
    // writes.
    unknownType[12] = 9;
    EXPECT_EQ(xsettingsInteger(unknownType, "Net/DoubleClickTime"), std::nullopt);
}

}  // namespace
}  // namespace zandle
