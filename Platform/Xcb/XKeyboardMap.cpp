#include "Platform/Xcb/XKeyboardMap.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "Platform/Xcb/XcbReply.h"

namespace zandle {

namespace {

constexpr std::uint32_t xkNumLock = 0xff7f;
constexpr std::uint32_t xkScrollLock = 0xff14;
constexpr std::uint32_t xkAltL = 0xffe9, xkAltR = 0xffea, xkMetaL = 0xffe7, xkMetaR = 0xffe8;
constexpr std::uint32_t xkSuperL = 0xffeb, xkSuperR = 0xffec;

// The bit of the first of Mod1..Mod5 that a key making one of `wanted` is mapped to, or 0.
std::uint16_t modifierBitOf(std::initializer_list<std::uint32_t> wanted, const ModifierMapping& modifiers,
                            const KeycodeLookup& keycodesFor) {
    std::vector<std::uint8_t> keys;
    for (const std::uint32_t sym : wanted) {
        const std::vector<std::uint8_t> found = keycodesFor(sym);
        keys.insert(keys.end(), found.begin(), found.end());
    }
    const std::size_t per = modifiers.keycodesPerModifier;
    for (std::size_t modifier = 3; modifier < 8; ++modifier) {
        for (std::size_t i = 0; i < per; ++i) {
            const std::size_t at = modifier * per + i;
            if (at >= modifiers.keycodes.size() || modifiers.keycodes[at] == 0) continue;
            if (std::find(keys.begin(), keys.end(), modifiers.keycodes[at]) != keys.end())
                return static_cast<std::uint16_t>(1u << modifier);
        }
    }
    return 0;
}

ModifierMapping readModifierMapping(xcb_connection_t* connection) {
    ModifierMapping mapping;
    XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply) return mapping;
    mapping.keycodesPerModifier = reply->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    mapping.keycodes.assign(codes, codes + xcb_get_modifier_mapping_keycodes_length(reply.get()));
    return mapping;
}

}  // namespace

ModifierBits modifierBitsFor(const ModifierMapping& modifiers, const KeycodeLookup& keycodesFor) {
    ModifierBits bits;
    if (const std::uint16_t alt = modifierBitOf({xkAltL, xkAltR, xkMetaL, xkMetaR}, modifiers, keycodesFor))
        bits.alt = alt;
    if (const std::uint16_t super = modifierBitOf({xkSuperL, xkSuperR}, modifiers, keycodesFor))
        bits.super = super;
    bits.numLock = modifierBitOf({xkNumLock}, modifiers, keycodesFor);
    bits.scrollLock = modifierBitOf({xkScrollLock}, modifiers, keycodesFor);
    return bits;
}

void XKeyboardMap::FreeKeySymbols::operator()(_XCBKeySymbols* symbols) const {
    xcb_key_symbols_free(symbols);
}

XKeyboardMap::XKeyboardMap(xcb_connection_t* connection) : connection_(connection) {
    read();
}

XKeyboardMap::~XKeyboardMap() = default;

void XKeyboardMap::read() {
    symbols_.reset(xcb_key_symbols_alloc(connection_));
    bits_ = modifierBitsFor(readModifierMapping(connection_),
                            [this](std::uint32_t keysym) { return keycodesFor(keysym); });
}

std::vector<std::uint8_t> XKeyboardMap::keycodesFor(std::uint32_t keysym) const {
    std::vector<std::uint8_t> found;
    if (!symbols_ || keysym == XCB_NO_SYMBOL) return found;
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols_.get(), keysym));
    if (!codes) return found;
    for (const xcb_keycode_t* code = codes.get(); *code != XCB_NO_SYMBOL; ++code)
        if (std::find(found.begin(), found.end(), *code) == found.end()) found.push_back(*code);
    return found;
}

}  // namespace zandle
