#pragma once

#include <cstdint>
#include <string>

namespace zandle {

// The modifiers a key combination is held with, as flags.
enum class KeyModifiers : std::uint8_t {
    none = 0,
    control = 1 << 0,
    shift = 1 << 1,
    alt = 1 << 2,
    super = 1 << 3,
};

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
// Whether every flag of `wanted` is set in `modifiers`.
constexpr bool contains(KeyModifiers modifiers, KeyModifiers wanted) {
    return (modifiers & wanted) == wanted;
}

// X keysyms (xkb uses the same numbers). The core includes no X11 header, so the few it names
// are spelled out here, with their X names.
namespace keysyms {
inline constexpr std::uint32_t noSymbol = 0;  // NoSymbol: no key
inline constexpr std::uint32_t f = 0x66;      // XK_f
inline constexpr std::uint32_t h = 0x68;      // XK_h
inline constexpr std::uint32_t n = 0x6e;      // XK_n
}  // namespace keysyms

// A key and the modifiers held with it. Letters are their lower-case keysyms.
struct KeyCombination {
    std::uint32_t keysym = keysyms::noSymbol;
    KeyModifiers modifiers = KeyModifiers::none;

    bool operator==(const KeyCombination&) const = default;
};

// The combination as people write it: "Ctrl+Alt+F", "Shift+Super+F5", "Ctrl+Keypad 1". A keysym
// without a name here shows as its number ("0x1008ff11"), and no key at all as "no key".
std::string displayName(const KeyCombination& combination);

}  // namespace zandle
