/*
 * Checks the mapping from the program's key modifiers to X modifier masks. xModifiersFor places
 * control, shift, alt and super on the bits a ModifierBits names. lockVariants adds to a base mask
 * the mixes of Caps, Num and Scroll Lock this keyboard has, and significantModifiers strips those
 * locks again. modifierBitsFor works out a ModifierBits from the server's modifier map and a
 * keysym-to-keycode lookup.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "Platform/Xcb/XKeyboardMap.h"
#include "Platform/Xcb/XModifiers.h"

namespace zandle {
namespace {

constexpr KeyModifiers ctrl = KeyModifiers::control;
constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers alt = KeyModifiers::alt;
constexpr KeyModifiers super = KeyModifiers::super;

TEST(XModifiers, CombinationModifiersMapToTheXModifiersOfThisKeyboard) {
    // A default ModifierBits puts alt on mod1 and super on mod4, as the cases below expect.
    const ModifierBits usual;
    ModifierBits altOnMod5;
    altOnMod5.alt = xmod::mod5;
    altOnMod5.super = xmod::mod3;
    struct Case {
        KeyModifiers modifiers;
        ModifierBits bits;
        std::uint16_t x;
    };
    const Case cases[] = {
        {ctrl | alt, usual, xmod::control | xmod::mod1},  // the default Ctrl+Alt
        {ctrl, usual, xmod::control},
        {alt, usual, xmod::mod1},
        {shift, usual, xmod::shift},
        {super, usual, xmod::mod4},
        {ctrl | shift | alt | super, usual, xmod::mod4 | xmod::shift | xmod::mod1 | xmod::control},
        {KeyModifiers::none, usual, 0},
        {ctrl | alt, altOnMod5, xmod::control | xmod::mod5},
        {super, altOnMod5, xmod::mod3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.modifiers));
        EXPECT_EQ(xModifiersFor(c.modifiers, c.bits), c.x);
    }
}

TEST(LockVariants, CoverEveryMixOfCapsNumAndScrollLock) {
    ModifierBits bits;
    bits.numLock = xmod::mod2;
    bits.scrollLock = xmod::mod3;
    const std::uint16_t base = xmod::control | xmod::mod1;
    std::vector<std::uint16_t> masks = lockVariants(base, bits);
    std::sort(masks.begin(), masks.end());
    std::vector<std::uint16_t> expected;
    // Two choices for each of the three locks give eight masks, each the base with one mix of lock
    // bits.
    for (const std::uint16_t caps : {0, int(xmod::lock)})
        for (const std::uint16_t num : {0, int(xmod::mod2)})
            for (const std::uint16_t scroll : {0, int(xmod::mod3)})
                expected.push_back(base | caps | num | scroll);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(masks, expected);
}

TEST(LockVariants, LeaveOutLocksThisKeyboardDoesNotHaveOrThatAreInTheCombination) {
    struct Case {
        const char* name;
        std::uint16_t base;
        std::uint16_t numLock;
        std::uint16_t scrollLock;
        std::set<std::uint16_t> masks;
    };
    const std::uint16_t co = xmod::control | xmod::mod1;
    // When Num and Scroll Lock share mod2 the mixes collapse to four. Num Lock on mod1, already in
    // the base, adds nothing, so only Caps Lock's bit varies.
    const Case cases[] = {
        {"no Scroll Lock key",
         co,
         xmod::mod2,
         0,
         {co, co | xmod::lock, co | xmod::mod2, co | xmod::lock | xmod::mod2}},
        {"no lock keys but Caps Lock", co, 0, 0, {co, co | xmod::lock}},
        {"Num and Scroll Lock share a bit",
         co,
         xmod::mod2,
         xmod::mod2,
         {co, co | xmod::lock, co | xmod::mod2, co | xmod::lock | xmod::mod2}},
        {"Num Lock on the combination's own bit", co, xmod::mod1, 0, {co, co | xmod::lock}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModifierBits bits;
        bits.numLock = c.numLock;
        bits.scrollLock = c.scrollLock;
        const std::vector<std::uint16_t> masks = lockVariants(c.base, bits);
        EXPECT_EQ(std::set<std::uint16_t>(masks.begin(), masks.end()), c.masks);
        // The set would hide a repeated mask, so the count must match too.
        EXPECT_EQ(masks.size(), c.masks.size()) << "a mask was grabbed twice";
    }
}

TEST(LockVariants, AKeyPressWithAnyLockOnMatchesTheCombination) {
    ModifierBits bits;
    bits.numLock = xmod::mod2;
    bits.scrollLock = xmod::mod5;
    // base is control plus mod1, with alt staying on its default bit.
    const std::uint16_t base = xModifiersFor(ctrl | alt, bits);
    for (const std::uint16_t mask : lockVariants(base, bits))
        EXPECT_EQ(significantModifiers(mask, bits), base) << mask;
    // Shift is not a lock, so it stays in the significant bits and the press no longer matches.
    EXPECT_NE(significantModifiers(base | xmod::shift, bits), base);
}

// A keyboard of five keys: f on 10, Num_Lock on 11, Alt_L and Meta_L on 12, Scroll_Lock on 13,
// f again on 14.
KeycodeLookup smallKeyboard() {
    // The multimap lets f sit on two key codes and key code 12 carry two keysyms, so the lookup
    // may return several codes.
    const std::multimap<std::uint32_t, std::uint8_t> keys = {
        {XK_f, 10}, {XK_Num_Lock, 11}, {XK_Alt_L, 12}, {XK_Meta_L, 12}, {XK_Scroll_Lock, 13}, {XK_f, 14},
    };
    return [keys](std::uint32_t keysym) {
        std::vector<std::uint8_t> found;
        const auto [from, to] = keys.equal_range(keysym);
        for (auto it = from; it != to; ++it) found.push_back(it->second);
        return found;
    };
}

TEST(XKeyboardMap, FindsTheModifierBitsOfTheLockAndAltKeys) {
    // Two key codes per modifier: Shift, Lock, Control, Mod1 .. Mod5.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> modifiers;
        ModifierBits bits;
    };
    // Modifier m takes slots 2m and 2m+1. In the usual layout, 12 on Mod1 gives alt mod1, 11 on
    // Mod2 gives Num Lock mod2 and 13 on Mod3 gives Scroll Lock mod3. The expected bits read alt,
    // super, Num Lock, Scroll Lock.
    const Case cases[] = {
        {"the usual layout",
         {0, 0, 0, 0, 0, 0, 12, 0, 11, 0, 13, 0, 0, 0, 0, 0},
         {xmod::mod1, xmod::mod4, xmod::mod2, xmod::mod3}},
        {"Alt and Num Lock moved",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 12},
         {xmod::mod5, xmod::mod4, xmod::mod4, 0}},
        {"Alt on Mod3 behind another key on Mod1",
         {0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 12, 0, 0, 0, 0, 0},
         {xmod::mod3, xmod::mod4, 0, 0}},
        {"nothing mapped", std::vector<std::uint8_t>(16, 0), {xmod::mod1, xmod::mod4, 0, 0}},
    };
    // In the third case key 10 is f, not Alt, so Mod1 is passed over and alt comes from key 12 on
    // Mod3. With nothing mapped, alt and super keep mod1 and mod4 and both locks get 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modifierBitsFor({2, c.modifiers}, smallKeyboard()), c.bits);
    }
}

}  // namespace
}  // namespace zandle
