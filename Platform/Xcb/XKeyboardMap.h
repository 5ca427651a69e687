#pragma once

#include <cstdint>
#include <vector>

#include "Platform/HotKeys/CarbonKeys.h"

namespace zandle {

// The server's keyboard mapping: `keysymsPerKeycode` keysyms for each key code from
// `minKeycode` up, as GetKeyboardMapping returns them.
struct KeyboardMapping {
    std::uint8_t minKeycode = 8;
    std::uint8_t keysymsPerKeycode = 0;
    std::vector<std::uint32_t> keysyms;

    // Every key code that produces `keysym` at some level.
    std::vector<std::uint8_t> keycodesFor(std::uint32_t keysym) const;
    std::vector<std::uint32_t> keysymsOf(std::uint8_t keycode) const;
};

// The server's modifier mapping: for each of the 8 modifiers (Shift, Lock, Control, Mod1..Mod5)
// `keycodesPerModifier` key codes, 0 for an empty place.
struct ModifierMapping {
    std::uint8_t keycodesPerModifier = 0;
    std::vector<std::uint8_t> keycodes;
};

// Which modifier bits carry Alt, Super, Num Lock and Scroll Lock on this keyboard. Alt and Super
// keep the usual Mod1 and Mod4 when no key of theirs is mapped; Num Lock and Scroll Lock are 0
// then (nothing to grab around).
ModifierBits modifierBitsFor(const ModifierMapping& modifiers, const KeyboardMapping& keyboard);

}  // namespace zandle
