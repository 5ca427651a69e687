#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Platform/HotKeys/CarbonKeys.h"
#include "Platform/Xcb/XKeyboardMap.h"

namespace zandle {
namespace {

TEST(CarbonKeyCodes, MapToTheKeysymOfTheSameAnsiKey) {
    struct Case {
        std::uint32_t carbon;
        std::uint32_t keysym;
    };
    const Case cases[] = {
        {0, 'a'},       {3, 'f'},       {45, 'n'},      {6, 'z'},       {29, '0'},      {18, '1'},
        {22, '6'},      {23, '5'},      {25, '9'},      {0x7A, 0xffbe}, {0x78, 0xffbf}, {0x63, 0xffc0},
        {0x76, 0xffc1}, {0x60, 0xffc2}, {0x6F, 0xffc9}, {0x69, 0xffca}, {0x5A, 0xffd1}, {0x7B, 0xff51},
        {0x7E, 0xff52}, {0x7C, 0xff53}, {0x7D, 0xff54}, {0x31, ' '},    {0x24, 0xff0d}, {0x35, 0xff1b},
        {0x30, 0xff09}, {0x33, 0xff08}, {0x75, 0xffff}, {0x4C, 0xff8d}, {0x52, 0xffb0}, {0x2C, '/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carbon);
        EXPECT_EQ(keysymForCarbonKeyCode(c.carbon), c.keysym);
    }
}

TEST(CarbonKeyCodes, EveryKnownCodeHasItsOwnKeysymAndUnknownCodesHaveNone) {
    std::set<std::uint32_t> keysyms;
    int known = 0;
    for (std::uint32_t code = 0; code < 128; ++code) {
        if (const auto keysym = keysymForCarbonKeyCode(code)) {
            ++known;
            EXPECT_TRUE(keysyms.insert(*keysym).second) << "code " << code << " repeats keysym " << *keysym;
        }
    }
    EXPECT_GE(known, 100);
    for (const std::uint32_t unknown : {0x34u, 0x36u, 0x37u, 0x38u, 0x39u, 0x3Au, 0x3Fu, 0x80u, 0xFFFFu})
        EXPECT_EQ(keysymForCarbonKeyCode(unknown), std::nullopt) << unknown;
}

TEST(CarbonModifiers, MapToTheXModifiersOfThisKeyboard) {
    const ModifierBits usual;
    ModifierBits altOnMod5;
    altOnMod5.alt = xmod::mod5;
    altOnMod5.super = xmod::mod3;
    struct Case {
        std::uint32_t carbon;
        ModifierBits bits;
        std::uint16_t x;
    };
    const Case cases[] = {
        {6144, usual, xmod::control | xmod::mod1},  // the default Control+Option
        {4096, usual, xmod::control},
        {2048, usual, xmod::mod1},
        {512, usual, xmod::shift},
        {256, usual, xmod::mod4},
        {256 | 512 | 2048 | 4096, usual, xmod::mod4 | xmod::shift | xmod::mod1 | xmod::control},
        {1024, usual, 0},  // Caps Lock is never part of a combination
        {3072, usual, xmod::mod1},
        {8192 | 16384 | 32768, usual, xmod::shift | xmod::mod1 | xmod::control},  // right-hand keys
        {6144, altOnMod5, xmod::control | xmod::mod5},
        {256, altOnMod5, xmod::mod3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carbon);
        EXPECT_EQ(xModifiersForCarbon(c.carbon, c.bits), c.x);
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
        EXPECT_EQ(masks.size(), c.masks.size()) << "a mask was grabbed twice";
    }
}

TEST(LockVariants, AKeyPressWithAnyLockOnMatchesTheCombination) {
    ModifierBits bits;
    bits.numLock = xmod::mod2;
    bits.scrollLock = xmod::mod5;
    const std::uint16_t base = xModifiersForCarbon(6144, bits);
    for (const std::uint16_t mask : lockVariants(base, bits))
        EXPECT_EQ(significantModifiers(mask, bits), base) << mask;
    EXPECT_NE(significantModifiers(base | xmod::shift, bits), base);
}

// A keyboard of four keys: 'f' on 10 (F upper-case beside it), Num_Lock on 11, Alt_L on 12,
// Scroll_Lock on 13, 'f' again on 14 in its second level only.
KeyboardMapping smallKeyboard() {
    KeyboardMapping keyboard;
    keyboard.minKeycode = 10;
    keyboard.keysymsPerKeycode = 2;
    keyboard.keysyms = {'f', 'F', 0xff7f, 0, 0xffe9, 0xffe7, 0xff14, 0, 'x', 'f'};
    return keyboard;
}

TEST(KeyboardMapping, FindsEveryKeyThatProducesAKeysym) {
    const KeyboardMapping keyboard = smallKeyboard();
    EXPECT_EQ(keyboard.keycodesFor('f'), (std::vector<std::uint8_t>{10, 14}));
    EXPECT_EQ(keyboard.keycodesFor(0xff7f), (std::vector<std::uint8_t>{11}));
    EXPECT_TRUE(keyboard.keycodesFor('q').empty());
    EXPECT_TRUE(keyboard.keycodesFor(0).empty()) << "empty places are no key";
    EXPECT_EQ(keyboard.keysymsOf(12), (std::vector<std::uint32_t>{0xffe9, 0xffe7}));
    EXPECT_TRUE(keyboard.keysymsOf(9).empty());
    EXPECT_TRUE(keyboard.keysymsOf(15).empty());
}

TEST(KeyboardMapping, FindsTheModifierBitsOfTheLockAndAltKeys) {
    const KeyboardMapping keyboard = smallKeyboard();
    // Two key codes per modifier: Shift, Lock, Control, Mod1 .. Mod5.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> modifiers;
        ModifierBits bits;
    };
    const Case cases[] = {
        {"the usual layout",
         {0, 0, 0, 0, 0, 0, 12, 0, 11, 0, 13, 0, 0, 0, 0, 0},
         {xmod::mod1, xmod::mod4, xmod::mod2, xmod::mod3}},
        {"Alt and Num Lock moved",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 12},
         {xmod::mod5, xmod::mod4, xmod::mod4, 0}},
        {"nothing mapped", std::vector<std::uint8_t>(16, 0), {xmod::mod1, xmod::mod4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modifierBitsFor({2, c.modifiers}, keyboard), c.bits);
    }
}

}  // namespace
}  // namespace zandle
