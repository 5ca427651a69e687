/*
 * Turns a key combination into text such as "Ctrl+Shift+F5". displayName appends each held
 * modifier in a fixed order. keyName then resolves the keysym by testing ranges first and the
 * named table last, and falls back to its hexadecimal number.
 */
#include "ZandleCore/Model/KeyCombination.h"

#include <cstdio>
#include <utility>

namespace zandle {

namespace {

// Keys that are not a character, by their X keysym.
constexpr std::pair<std::uint32_t, const char*> namedKeys[] = {
    {0xff08, "Backspace"},  // XK_BackSpace
    {0xff09, "Tab"},         {0xff0b, "Clear"},        {0xff0d, "Return"},   {0xff13, "Pause"},
    {0xff14, "Scroll Lock"}, {0xff1b, "Escape"},       {0xff50, "Home"},     {0xff51, "Left"},
    {0xff52, "Up"},          {0xff53, "Right"},        {0xff54, "Down"},     {0xff55, "Page Up"},  // XK_Prior
    {0xff56, "Page Down"},                                                                         // XK_Next
    {0xff57, "End"},         {0xff61, "Print"},        {0xff63, "Insert"},   {0xff6a, "Help"},
    {0xff7f, "Num Lock"},    {0xff8d, "Keypad Enter"}, {0xffaa, "Keypad *"}, {0xffab, "Keypad +"},
    {0xffac, "Keypad ,"},  // XK_KP_Separator
    {0xffad, "Keypad -"},    {0xffae, "Keypad ."},     {0xffaf, "Keypad /"}, {0xffbd, "Keypad ="},
    {0xffff, "Delete"},
};

constexpr std::uint32_t keypad0 = 0xffb0, keypad9 = 0xffb9;             // XK_KP_0, XK_KP_9
constexpr std::uint32_t functionKey1 = 0xffbe, functionKey35 = 0xffe0;  // XK_F1, XK_F35

// Latin-1 keysyms are their own code points; written as UTF-8.
std::string latin1Character(std::uint32_t keysym) {
    // keyName only calls this for keysyms up to 0xff. Those from 0x80 take two UTF-8 bytes; for
    // example, 0xe9 gives 0xc3 0xa9.
    if (keysym < 0x80) return std::string(1, static_cast<char>(keysym));
    return {static_cast<char>(0xc0 | (keysym >> 6)), static_cast<char>(0x80 | (keysym & 0x3f))};
}

std::string keyName(std::uint32_t keysym) {
    if (keysym == keysyms::noSymbol) return "no key";
    if (keysym == ' ') return "Space";
    // Lower-case letters are shown upper-case, so keysym 'f' reads "F". This check must come
    // before the Latin-1 one, which would keep 'f' as it is.
    if (keysym >= 'a' && keysym <= 'z') return std::string(1, static_cast<char>(keysym - 'a' + 'A'));
    if ((keysym > ' ' && keysym < 0x7f) || (keysym >= 0xa1 && keysym <= 0xff)) return latin1Character(keysym);
    if (keysym >= keypad0 && keysym <= keypad9) return "Keypad " + std::to_string(keysym - keypad0);
    // F keys are consecutive from F1: 0xffc2 gives 0xffc2 - 0xffbe + 1 = 5, that is "F5".
    if (keysym >= functionKey1 && keysym <= functionKey35)
        return "F" + std::to_string(keysym - functionKey1 + 1);
    for (const auto& [sym, name] : namedKeys)
        if (sym == keysym) return name;
    // Any other keysym shows as lower-case hex after 0x; 16 bytes fit every 32-bit value.
    char number[16];
    std::snprintf(number, sizeof number, "0x%x", keysym);
    return number;
}

}  // namespace

std::string displayName(const KeyCombination& combination) {
    std::string text;
    // The order is Ctrl, Alt, Shift, Super regardless of the flag bits, so control with super
    // shows as "Ctrl+Super+".
    const std::pair<KeyModifiers, const char*> modifierNames[] = {
        {KeyModifiers::control, "Ctrl+"},
        {KeyModifiers::alt, "Alt+"},
        {KeyModifiers::shift, "Shift+"},
        {KeyModifiers::super, "Super+"},
    };
    for (const auto& [modifier, name] : modifierNames)
        if (contains(combination.modifiers, modifier)) text += name;
    return text + keyName(combination.keysym);
}

}  // namespace zandle
