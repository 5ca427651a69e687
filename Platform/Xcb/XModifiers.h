#pragma once

#include <cstdint>
#include <vector>

#include "ZandleCore/Model/KeyCombination.h"

namespace zandle {

// X core modifier bits (the state field of key events and the modifiers of a key grab).
namespace xmod {
inline constexpr std::uint16_t shift = 1 << 0;
inline constexpr std::uint16_t lock = 1 << 1;  // Caps Lock
inline constexpr std::uint16_t control = 1 << 2;
inline constexpr std::uint16_t mod1 = 1 << 3;
inline constexpr std::uint16_t mod2 = 1 << 4;
inline constexpr std::uint16_t mod3 = 1 << 5;
inline constexpr std::uint16_t mod4 = 1 << 6;
inline constexpr std::uint16_t mod5 = 1 << 7;
inline constexpr std::uint16_t all = 0xff;
}  // namespace xmod

// Which X modifier bit carries each modifier on this keyboard (0: none does).
struct ModifierBits {
    std::uint16_t alt = xmod::mod1;
    std::uint16_t super = xmod::mod4;
    std::uint16_t numLock = xmod::mod2;
    std::uint16_t scrollLock = 0;
    bool operator==(const ModifierBits&) const = default;
};

// The X modifier mask of a combination's modifiers on this keyboard.
std::uint16_t xModifiersFor(KeyModifiers modifiers, const ModifierBits& bits);

// Every mask to grab so that the combination `base` still works with any of Caps Lock, Num Lock
// and Scroll Lock on: `base` plus each combination of the lock bits, without repeats.
std::vector<std::uint16_t> lockVariants(std::uint16_t base, const ModifierBits& bits);

// The modifiers of a key event that a hot key is told apart by: the locks are masked out.
std::uint16_t significantModifiers(std::uint16_t state, const ModifierBits& bits);

}  // namespace zandle
