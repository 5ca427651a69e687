#include "Platform/Xcb/XModifiers.h"

#include <algorithm>

namespace zandle {

std::uint16_t xModifiersFor(KeyModifiers modifiers, const ModifierBits& bits) {
    std::uint16_t mask = 0;
    if (contains(modifiers, KeyModifiers::control)) mask |= xmod::control;
    if (contains(modifiers, KeyModifiers::shift)) mask |= xmod::shift;
    if (contains(modifiers, KeyModifiers::alt)) mask |= bits.alt;
    if (contains(modifiers, KeyModifiers::super)) mask |= bits.super;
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
