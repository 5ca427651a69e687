#include "Platform/Xcb/XKeyboardMap.h"

#include <algorithm>
#include <initializer_list>

namespace zandle {

namespace {

constexpr std::uint32_t xkNumLock = 0xff7f;
constexpr std::uint32_t xkScrollLock = 0xff14;
constexpr std::uint32_t xkAltL = 0xffe9, xkAltR = 0xffea, xkMetaL = 0xffe7, xkMetaR = 0xffe8;
constexpr std::uint32_t xkSuperL = 0xffeb, xkSuperR = 0xffec;

// The bit of the first of Mod1..Mod5 that one of `wanted` is mapped to, or 0.
std::uint16_t modifierBitOf(std::initializer_list<std::uint32_t> wanted, const ModifierMapping& modifiers,
                            const KeyboardMapping& keyboard) {
    const std::size_t per = modifiers.keycodesPerModifier;
    for (std::size_t modifier = 3; modifier < 8; ++modifier) {
        for (std::size_t i = 0; i < per; ++i) {
            const std::size_t at = modifier * per + i;
            if (at >= modifiers.keycodes.size() || modifiers.keycodes[at] == 0) continue;
            const std::vector<std::uint32_t> syms = keyboard.keysymsOf(modifiers.keycodes[at]);
            for (const std::uint32_t sym : wanted)
                if (std::find(syms.begin(), syms.end(), sym) != syms.end())
                    return static_cast<std::uint16_t>(1u << modifier);
        }
    }
    return 0;
}

}  // namespace

std::vector<std::uint32_t> KeyboardMapping::keysymsOf(std::uint8_t keycode) const {
    if (keycode < minKeycode || keysymsPerKeycode == 0) return {};
    const std::size_t start = std::size_t(keycode - minKeycode) * keysymsPerKeycode;
    if (start + keysymsPerKeycode > keysyms.size()) return {};
    return {keysyms.begin() + static_cast<std::ptrdiff_t>(start),
            keysyms.begin() + static_cast<std::ptrdiff_t>(start + keysymsPerKeycode)};
}

std::vector<std::uint8_t> KeyboardMapping::keycodesFor(std::uint32_t keysym) const {
    std::vector<std::uint8_t> found;
    if (keysymsPerKeycode == 0 || keysym == 0) return found;
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        if (keysyms[i] != keysym) continue;
        const std::size_t code = minKeycode + i / keysymsPerKeycode;
        if (code > 255) break;
        const auto keycode = static_cast<std::uint8_t>(code);
        if (std::find(found.begin(), found.end(), keycode) == found.end()) found.push_back(keycode);
    }
    return found;
}

ModifierBits modifierBitsFor(const ModifierMapping& modifiers, const KeyboardMapping& keyboard) {
    ModifierBits bits;
    if (const std::uint16_t alt = modifierBitOf({xkAltL, xkAltR, xkMetaL, xkMetaR}, modifiers, keyboard))
        bits.alt = alt;
    if (const std::uint16_t super = modifierBitOf({xkSuperL, xkSuperR}, modifiers, keyboard))
        bits.super = super;
    bits.numLock = modifierBitOf({xkNumLock}, modifiers, keyboard);
    bits.scrollLock = modifierBitOf({xkScrollLock}, modifiers, keyboard);
    return bits;
}

}  // namespace zandle
