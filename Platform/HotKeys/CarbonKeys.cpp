#include "Platform/HotKeys/CarbonKeys.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zandle {

namespace {

// Carbon's virtual key codes are positions on the ANSI keyboard, not characters.
constexpr std::pair<std::uint32_t, std::uint32_t> carbonToKeysym[] = {
    {0x00, 'a'},
    {0x01, 's'},
    {0x02, 'd'},
    {0x03, 'f'},
    {0x04, 'h'},
    {0x05, 'g'},
    {0x06, 'z'},
    {0x07, 'x'},
    {0x08, 'c'},
    {0x09, 'v'},
    {0x0B, 'b'},
    {0x0C, 'q'},
    {0x0D, 'w'},
    {0x0E, 'e'},
    {0x0F, 'r'},
    {0x10, 'y'},
    {0x11, 't'},
    {0x12, '1'},
    {0x13, '2'},
    {0x14, '3'},
    {0x15, '4'},
    {0x16, '6'},
    {0x17, '5'},
    {0x18, '='},
    {0x19, '9'},
    {0x1A, '7'},
    {0x1B, '-'},
    {0x1C, '8'},
    {0x1D, '0'},
    {0x1E, ']'},
    {0x1F, 'o'},
    {0x20, 'u'},
    {0x21, '['},
    {0x22, 'i'},
    {0x23, 'p'},
    {0x24, 0xff0d},
    {0x25, 'l'},
    {0x26, 'j'},
    {0x27, '\''},
    {0x28, 'k'},
    {0x29, ';'},
    {0x2A, '\\'},
    {0x2B, ','},
    {0x2C, '/'},
    {0x2D, 'n'},
    {0x2E, 'm'},
    {0x2F, '.'},
    {0x30, 0xff09},
    {0x31, ' '},
    {0x32, '`'},
    {0x33, 0xff08},
    {0x35, 0xff1b},
    {0x40, 0xffce},
    {0x41, 0xffae},
    {0x43, 0xffaa},
    {0x45, 0xffab},
    {0x47, 0xff0b},
    {0x4B, 0xffaf},
    {0x4C, 0xff8d},
    {0x4E, 0xffad},
    {0x4F, 0xffcf},
    {0x50, 0xffd0},
    {0x51, 0xffbd},
    {0x52, 0xffb0},
    {0x53, 0xffb1},
    {0x54, 0xffb2},
    {0x55, 0xffb3},
    {0x56, 0xffb4},
    {0x57, 0xffb5},
    {0x58, 0xffb6},
    {0x59, 0xffb7},
    {0x5A, 0xffd1},
    {0x5B, 0xffb8},
    {0x5C, 0xffb9},
    {0x60, 0xffc2},
    {0x61, 0xffc3},
    {0x62, 0xffc4},
    {0x63, 0xffc0},
    {0x64, 0xffc5},
    {0x65, 0xffc6},
    {0x67, 0xffc8},
    {0x69, 0xffca},
    {0x6A, 0xffcd},
    {0x6B, 0xffcb},
    {0x6D, 0xffc7},
    {0x6F, 0xffc9},
    {0x71, 0xffcc},
    {0x72, 0xff6a},
    {0x73, 0xff50},
    {0x74, 0xff55},
    {0x75, 0xffff},
    {0x76, 0xffc1},
    {0x77, 0xff57},
    {0x78, 0xffbf},
    {0x79, 0xff56},
    {0x7A, 0xffbe},
    {0x7B, 0xff51},
    {0x7C, 0xff53},
    {0x7D, 0xff54},
    {0x7E, 0xff52},
    // Keys of ISO and JIS keyboards that Carbon names too.
    {0x0A, 0xa7},
    {0x5D, 0xa5},
    {0x5E, '_'},
    {0x5F, 0xffac},
};

}  // namespace

std::optional<std::uint32_t> keysymForCarbonKeyCode(std::uint32_t keyCode) {
    const auto it = std::find_if(std::begin(carbonToKeysym), std::end(carbonToKeysym),
                                 [keyCode](const auto& entry) { return entry.first == keyCode; });
    if (it == std::end(carbonToKeysym)) return std::nullopt;
    return it->second;
}

std::uint16_t xModifiersForCarbon(std::uint32_t carbonModifiers, const ModifierBits& bits) {
    std::uint16_t mask = 0;
    if (carbonModifiers & (carbonmod::control | carbonmod::rightControl)) mask |= xmod::control;
    if (carbonModifiers & (carbonmod::shift | carbonmod::rightShift)) mask |= xmod::shift;
    if (carbonModifiers & (carbonmod::option | carbonmod::rightOption)) mask |= bits.alt;
    if (carbonModifiers & carbonmod::command) mask |= bits.super;
    return mask;
}

std::vector<std::uint16_t> lockVariants(std::uint16_t base, const ModifierBits& bits) {
    std::vector<std::uint16_t> locks;
    for (const std::uint16_t lock : {xmod::lock, bits.numLock, bits.scrollLock}) {
        // A lock that is also a modifier of the combination cannot be told apart from it.
        if (lock != 0 && !(base & lock) && std::find(locks.begin(), locks.end(), lock) == locks.end())
            locks.push_back(lock);
    }
    std::vector<std::uint16_t> masks;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        std::uint16_t mask = base;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i)) mask |= locks[i];
        masks.push_back(mask);
    }
    return masks;
}

std::uint16_t significantModifiers(std::uint16_t state, const ModifierBits& bits) {
    return static_cast<std::uint16_t>(state & xmod::all & ~(xmod::lock | bits.numLock | bits.scrollLock));
}

}  // namespace zandle
