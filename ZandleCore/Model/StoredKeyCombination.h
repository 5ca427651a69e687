#pragma once

#include <cstdint>
#include <optional>

#include "ZandleCore/Model/KeyCombination.h"

namespace zandle {

struct AppSettings;

// The hot key as the document stores it (settings.hotkeyKeyCode and settings.hotkeyModifiers):
// a Carbon virtual key code, which names a key position on the ANSI keyboard rather than a
// character, and a Carbon modifier mask. These numbers are read and written here and nowhere
// else; everything past the document works with KeyCombination.
struct StoredKeyCombination {
    std::uint32_t keyCode = 3;       // F
    std::uint32_t modifiers = 6144;  // Control + Option

    bool operator==(const StoredKeyCombination&) const = default;
};

// The key code the document keeps for a key it has no code for: a code no key has.
inline constexpr std::uint32_t storedCodeOfNoKey = 0xffff;

// The keysym of a stored key code on an ANSI keyboard (letters lower-case), or
// keysyms::noSymbol for a code no key has.
std::uint32_t keysymOfStoredKeyCode(std::uint32_t keyCode);
// The stored key code of a keysym, or nothing for a keysym no stored code stands for.
std::optional<std::uint32_t> storedKeyCodeOf(std::uint32_t keysym);

// The modifiers of a stored mask: Control, Shift, Option (Alt) and Command (Super), either hand's.
// Caps Lock and bits that name no modifier are left out.
KeyModifiers modifiersOfStoredMask(std::uint32_t mask);
// The stored mask of the modifiers (left-hand bits).
std::uint32_t storedMaskOf(KeyModifiers modifiers);

// The combination the stored numbers name. A mask of Option + Caps Lock alone (3072), an early
// default that left out Control, reads as Control + Option.
KeyCombination keyCombinationFromStored(const StoredKeyCombination& stored);

// The numbers to store for `combination`. Each part of `previous` (the key code, the mask) that
// still names the same part of the combination is kept as it is, so that a key code without a
// keysym and mask bits without a modifier survive; the rest is converted. A keysym no stored code
// stands for is stored as storedCodeOfNoKey.
StoredKeyCombination storedKeyCombinationFor(
    const KeyCombination& combination, const std::optional<StoredKeyCombination>& previous = std::nullopt);

// The document reader's step: sets the settings' hot key from the stored numbers, and keeps the
// numbers to write back for it beside it where they differ from the combination's own.
void setHotKeyFromStored(AppSettings& settings, const StoredKeyCombination& stored);
// The document writer's step: the numbers to store for the settings' hot key.
StoredKeyCombination storedHotKey(const AppSettings& settings);

}  // namespace zandle
