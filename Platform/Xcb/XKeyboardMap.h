#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Xcb/XModifiers.h"

struct xcb_connection_t;
struct _XCBKeySymbols;  // xcb_key_symbols_t

namespace zandle {

// The server's modifier mapping: for each of the 8 modifiers (Shift, Lock, Control, Mod1..Mod5)
// `keycodesPerModifier` key codes, 0 for an empty place.
struct ModifierMapping {
    std::uint8_t keycodesPerModifier = 0;
    std::vector<std::uint8_t> keycodes;
};

// Every key code that produces a keysym at some level.
using KeycodeLookup = std::function<std::vector<std::uint8_t>(std::uint32_t keysym)>;

// Which modifier bits carry Alt, Super, Num Lock and Scroll Lock on this keyboard. Alt and Super
// keep the usual Mod1 and Mod4 when no key of theirs is mapped; Num Lock and Scroll Lock are 0
// then (nothing to grab around).
ModifierBits modifierBitsFor(const ModifierMapping& modifiers, const KeycodeLookup& keycodesFor);

// The server's keyboard as hot keys need it: which keys make a keysym (through xcb-keysyms) and
// which modifier bits carry Alt, Super and the locks. read() again after a MappingNotify.
class XKeyboardMap {
public:
    explicit XKeyboardMap(xcb_connection_t* connection);
    ~XKeyboardMap();
    XKeyboardMap(const XKeyboardMap&) = delete;
    XKeyboardMap& operator=(const XKeyboardMap&) = delete;

    // Reads both mappings from the server, replacing what was read before.
    void read();
    // Every key code that makes `keysym` at some level, without repeats; none for NoSymbol.
    std::vector<std::uint8_t> keycodesFor(std::uint32_t keysym) const;
    const ModifierBits& modifierBits() const { return bits_; }

private:
    struct FreeKeySymbols {
        void operator()(_XCBKeySymbols* symbols) const;
    };

    xcb_connection_t* connection_;
    std::unique_ptr<_XCBKeySymbols, FreeKeySymbols> symbols_;
    ModifierBits bits_;
};

}  // namespace zandle
