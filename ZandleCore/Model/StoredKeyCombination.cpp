#include "ZandleCore/Model/StoredKeyCombination.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "ZandleCore/Model/AppSettings.h"

namespace zandle {

namespace {

// Carbon virtual key codes and the X keysym of the key at the same place on an ANSI keyboard.
// Each code has its own keysym, so the table reads both ways.
constexpr std::pair<std::uint32_t, std::uint32_t> storedCodeToKeysym[] = {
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
    {0x24, 0xff0d},  // XK_Return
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
    {0x30, 0xff09},  // XK_Tab
    {0x31, ' '},
    {0x32, '`'},
    {0x33, 0xff08},  // XK_BackSpace
    {0x35, 0xff1b},  // XK_Escape
    {0x40, 0xffce},  // XK_F17
    {0x41, 0xffae},  // XK_KP_Decimal
    {0x43, 0xffaa},  // XK_KP_Multiply
    {0x45, 0xffab},  // XK_KP_Add
    {0x47, 0xff0b},  // XK_Clear
    {0x4B, 0xffaf},  // XK_KP_Divide
    {0x4C, 0xff8d},  // XK_KP_Enter
    {0x4E, 0xffad},  // XK_KP_Subtract
    {0x4F, 0xffcf},  // XK_F18
    {0x50, 0xffd0},  // XK_F19
    {0x51, 0xffbd},  // XK_KP_Equal
    {0x52, 0xffb0},  // XK_KP_0
    {0x53, 0xffb1},  // XK_KP_1
    {0x54, 0xffb2},  // XK_KP_2
    {0x55, 0xffb3},  // XK_KP_3
    {0x56, 0xffb4},  // XK_KP_4
    {0x57, 0xffb5},  // XK_KP_5
    {0x58, 0xffb6},  // XK_KP_6
    {0x59, 0xffb7},  // XK_KP_7
    {0x5A, 0xffd1},  // XK_F20
    {0x5B, 0xffb8},  // XK_KP_8
    {0x5C, 0xffb9},  // XK_KP_9
    {0x60, 0xffc2},  // XK_F5
    {0x61, 0xffc3},  // XK_F6
    {0x62, 0xffc4},  // XK_F7
    {0x63, 0xffc0},  // XK_F3
    {0x64, 0xffc5},  // XK_F8
    {0x65, 0xffc6},  // XK_F9
    {0x67, 0xffc8},  // XK_F11
    {0x69, 0xffca},  // XK_F13
    {0x6A, 0xffcd},  // XK_F16
    {0x6B, 0xffcb},  // XK_F14
    {0x6D, 0xffc7},  // XK_F10
    {0x6F, 0xffc9},  // XK_F12
    {0x71, 0xffcc},  // XK_F15
    {0x72, 0xff6a},  // XK_Help
    {0x73, 0xff50},  // XK_Home
    {0x74, 0xff55},  // XK_Prior
    {0x75, 0xffff},  // XK_Delete
    {0x76, 0xffc1},  // XK_F4
    {0x77, 0xff57},  // XK_End
    {0x78, 0xffbf},  // XK_F2
    {0x79, 0xff56},  // XK_Next
    {0x7A, 0xffbe},  // XK_F1
    {0x7B, 0xff51},  // XK_Left
    {0x7C, 0xff53},  // XK_Right
    {0x7D, 0xff54},  // XK_Down
    {0x7E, 0xff52},  // XK_Up
    // Keys of ISO and JIS keyboards that have a Carbon code too.
    {0x0A, 0xa7},  // XK_section
    {0x5D, 0xa5},  // XK_yen
    {0x5E, '_'},
    {0x5F, 0xffac},  // XK_KP_Separator
};

// Carbon modifier mask bits.
namespace storedmask {
constexpr std::uint32_t command = 256;
constexpr std::uint32_t shift = 512;
constexpr std::uint32_t option = 2048;
constexpr std::uint32_t control = 4096;
constexpr std::uint32_t rightShift = 8192;
constexpr std::uint32_t rightOption = 16384;
constexpr std::uint32_t rightControl = 32768;
constexpr std::uint32_t optionCapsLock = 3072;  // the early default without Control
}  // namespace storedmask

}  // namespace

std::uint32_t keysymOfStoredKeyCode(std::uint32_t keyCode) {
    const auto it = std::find_if(std::begin(storedCodeToKeysym), std::end(storedCodeToKeysym),
                                 [keyCode](const auto& entry) { return entry.first == keyCode; });
    return it == std::end(storedCodeToKeysym) ? keysyms::noSymbol : it->second;
}

std::optional<std::uint32_t> storedKeyCodeOf(std::uint32_t keysym) {
    const auto it = std::find_if(std::begin(storedCodeToKeysym), std::end(storedCodeToKeysym),
                                 [keysym](const auto& entry) { return entry.second == keysym; });
    if (it == std::end(storedCodeToKeysym)) return std::nullopt;
    return it->first;
}

KeyModifiers modifiersOfStoredMask(std::uint32_t mask) {
    KeyModifiers modifiers = KeyModifiers::none;
    if (mask & (storedmask::control | storedmask::rightControl))
        modifiers = modifiers | KeyModifiers::control;
    if (mask & (storedmask::shift | storedmask::rightShift)) modifiers = modifiers | KeyModifiers::shift;
    if (mask & (storedmask::option | storedmask::rightOption)) modifiers = modifiers | KeyModifiers::alt;
    if (mask & storedmask::command) modifiers = modifiers | KeyModifiers::super;
    return modifiers;
}

std::uint32_t storedMaskOf(KeyModifiers modifiers) {
    std::uint32_t mask = 0;
    if (contains(modifiers, KeyModifiers::control)) mask |= storedmask::control;
    if (contains(modifiers, KeyModifiers::shift)) mask |= storedmask::shift;
    if (contains(modifiers, KeyModifiers::alt)) mask |= storedmask::option;
    if (contains(modifiers, KeyModifiers::super)) mask |= storedmask::command;
    return mask;
}

KeyCombination keyCombinationFromStored(const StoredKeyCombination& stored) {
    const KeyModifiers modifiers = stored.modifiers == storedmask::optionCapsLock
                                       ? KeyModifiers::control | KeyModifiers::alt
                                       : modifiersOfStoredMask(stored.modifiers);
    return {keysymOfStoredKeyCode(stored.keyCode), modifiers};
}

StoredKeyCombination storedKeyCombinationFor(const KeyCombination& combination,
                                             const std::optional<StoredKeyCombination>& previous) {
    StoredKeyCombination stored;
    if (previous && keysymOfStoredKeyCode(previous->keyCode) == combination.keysym)
        stored.keyCode = previous->keyCode;
    else
        stored.keyCode = storedKeyCodeOf(combination.keysym).value_or(storedCodeOfNoKey);
    // The early default 3072 names Option alone, so it is not kept once read as Control + Option.
    if (previous && modifiersOfStoredMask(previous->modifiers) == combination.modifiers)
        stored.modifiers = previous->modifiers;
    else
        stored.modifiers = storedMaskOf(combination.modifiers);
    return stored;
}

// What is kept is what will be written, so that a document written and read again is equal.
void setHotKeyFromStored(AppSettings& settings, const StoredKeyCombination& stored) {
    settings.hotKey = keyCombinationFromStored(stored);
    const StoredKeyCombination written = storedKeyCombinationFor(settings.hotKey, stored);
    if (written == storedKeyCombinationFor(settings.hotKey))
        settings.storedHotKey.reset();
    else
        settings.storedHotKey = written;
}

StoredKeyCombination storedHotKey(const AppSettings& settings) {
    return storedKeyCombinationFor(settings.hotKey, settings.storedHotKey);
}

}  // namespace zandle
