/*
 * Checks how a hot key's stored number pair, a key code and a modifier mask, turns into a keysym
 * and KeyModifiers, and back. Key codes map to keysyms through a table that must read back both
 * ways. Masks map to modifiers by fixed bits, and Caps Lock and unknown bits are dropped. Only the
 * exact mask 3072 also gains Control. Writing a changed combination keeps any earlier numbers that
 * still read the same, so a stored pair comes back through AppSettings as it was.
 */
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>

#include "ZandleCore/Model/AppSettings.h"
#include "ZandleCore/Model/StoredKeyCombination.h"

namespace zandle {
namespace {

constexpr KeyModifiers ctrl = KeyModifiers::control;
constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers alt = KeyModifiers::alt;
constexpr KeyModifiers super = KeyModifiers::super;

// Each pair is checked in both directions: code 0 must give XK_a, and XK_a must give 0 again.
TEST(StoredKeyCodes, NameTheKeysymOfTheSameAnsiKeyAndBack) {
    struct Case {
        std::uint32_t code;
        std::uint32_t keysym;
    };
    const Case cases[] = {
        {0, XK_a},
        {3, XK_f},
        {45, XK_n},
        {6, XK_z},
        {29, XK_0},
        {18, XK_1},
        {22, XK_6},
        {23, XK_5},
        {25, XK_9},
        {0x7A, XK_F1},
        {0x78, XK_F2},
        {0x63, XK_F3},
        {0x76, XK_F4},
        {0x60, XK_F5},
        {0x6F, XK_F12},
        {0x69, XK_F13},
        {0x5A, XK_F20},
        {0x7B, XK_Left},
        {0x7E, XK_Up},
        {0x7C, XK_Right},
        {0x7D, XK_Down},
        {0x31, XK_space},
        {0x24, XK_Return},
        {0x35, XK_Escape},
        {0x30, XK_Tab},
        {0x33, XK_BackSpace},
        {0x75, XK_Delete},
        {0x74, XK_Prior},
        {0x79, XK_Next},
        {0x4C, XK_KP_Enter},
        {0x52, XK_KP_0},
        {0x5C, XK_KP_9},
        {0x2C, XK_slash},
        {0x32, XK_grave},
        {0x0A, XK_section},
        {0x5D, XK_yen},
        {0x5E, XK_underscore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(keysymOfStoredKeyCode(c.code), c.keysym);
        EXPECT_EQ(storedKeyCodeOf(c.keysym), c.code);
    }
}

// Walks every code below 128. A code with no keysym gives keysyms::noSymbol and is skipped. Every
// other code must have a keysym that no earlier code had, and that keysym must read back to the
// code. At least 100 codes must be known. Keysyms such as the left Super and Control keys, or 0,
// have no stored code and give std::nullopt.
TEST(StoredKeyCodes, EveryKnownCodeHasItsOwnKeysymAndOthersNone) {
    std::set<std::uint32_t> keysyms;
    int known = 0;
    for (std::uint32_t code = 0; code < 128; ++code) {
        const std::uint32_t keysym = keysymOfStoredKeyCode(code);
        if (keysym == keysyms::noSymbol) continue;
        ++known;
        EXPECT_TRUE(keysyms.insert(keysym).second) << "code " << code << " repeats keysym " << keysym;
        EXPECT_EQ(storedKeyCodeOf(keysym), code) << "the table does not read back for " << code;
    }
    EXPECT_GE(known, 100);
    for (const std::uint32_t unknown : {0x34u, 0x36u, 0x37u, 0x38u, 0x39u, 0x3Au, 0x3Fu, 0x80u, 0xFFFFu})
        EXPECT_EQ(keysymOfStoredKeyCode(unknown), keysyms::noSymbol) << unknown;
    const std::uint32_t withoutCode[] = {XK_F, XK_F21, XK_Super_L, XK_Control_L, XF86XK_AudioLowerVolume, 0};
    for (const std::uint32_t keysym : withoutCode) EXPECT_EQ(storedKeyCodeOf(keysym), std::nullopt) << keysym;
}

// Reading keeps only the modifier bits. 1024 alone gives none, so 3072, which is 2048 plus 1024,
// reads as Alt only, and an all-ones mask gives all four. Writing uses just 256, 512, 2048 and
// 4096, so Control plus Alt is written as 4096 + 2048 = 6144.
TEST(StoredModifierMasks, NameTheModifiersAndBack) {
    struct Case {
        std::uint32_t mask;
        KeyModifiers modifiers;
    };
    const Case read[] = {
        {6144, ctrl | alt},  // the default Control+Option
        {4096, ctrl},
        {2048, alt},
        {512, shift},
        {256, super},
        {256 | 512 | 2048 | 4096, ctrl | shift | alt | super},
        {1024, KeyModifiers::none},  // Caps Lock is never part of a combination
        {3072, alt},
        {8192 | 16384 | 32768, shift | alt | ctrl},            // right-hand keys
        {0xff | (1u << 16) | (1u << 31), KeyModifiers::none},  // bits that name no modifier
        {4294967295u, ctrl | shift | alt | super},
    };
    for (const Case& c : read) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(modifiersOfStoredMask(c.mask), c.modifiers);
    }
    const Case written[] = {
        {0, KeyModifiers::none},
        {6144, ctrl | alt},
        {4096, ctrl},
        {2048, alt},
        {512, shift},
        {256, super},
        {256 | 512 | 2048 | 4096, ctrl | shift | alt | super},
    };
    for (const Case& c : written) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(storedMaskOf(c.modifiers), c.mask);
    }
}

// Only a mask equal to 3072 gains Control: with the Shift bit 512 added it reads as Alt plus
// Shift. A code with no keysym keeps its modifiers, so 0x34 with 3072 reads as no key with Control
// and Alt.
TEST(StoredKeyCombinations, OnlyTheExactEarlyDefaultMaskGainsControl) {
    struct Case {
        StoredKeyCombination stored;
        KeyCombination combination;
    };
    const Case cases[] = {
        {{3, 6144}, {XK_f, ctrl | alt}},
        {{17, 3072}, {XK_t, ctrl | alt}},
        {{3, 2048}, {XK_f, alt}},
        {{3, 3072 | 512}, {XK_f, alt | shift}},
        {{0x34, 3072}, {keysyms::noSymbol, ctrl | alt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.keyCode) + "/" + std::to_string(c.stored.modifiers));
        EXPECT_EQ(keyCombinationFromStored(c.stored), c.combination);
    }
}

// What a changed combination is written as: the parts the earlier numbers still name keep them.
TEST(StoredKeyCombinations, AChangedCombinationKeepsTheEarlierNumbersOfItsUnchangedPart) {
    // Each case writes a combination, given the pair it replaces. Take previous {0x34, all ones}
    // and G with all four modifiers: the mask still reads as those four and is kept, and only the
    // key is written fresh. A new Control alone writes 4096 but keeps 0x34, because that code's
    // missing keysym still matches.
    struct Case {
        const char* name;
        std::optional<StoredKeyCombination> previous;
        KeyCombination combination;
        StoredKeyCombination stored;
    };
    const Case cases[] = {
        {"nothing earlier", std::nullopt, {XK_n, ctrl | alt}, {45, 6144}},
        {"a new key keeps odd mask bits",
         StoredKeyCombination{0x34, 4294967295u},
         {XK_g, ctrl | shift | alt | super},
         {5, 4294967295u}},
        {"new modifiers keep a key code without a keysym",
         StoredKeyCombination{0x34, 4294967295u},
         {keysyms::noSymbol, ctrl},
         {0x34, 4096}},
        {"a right-hand modifier that still holds", StoredKeyCombination{3, 8192}, {XK_f, shift}, {3, 8192}},
        {"a keysym without a code, nothing earlier", std::nullopt, {XK_F21, ctrl}, {storedCodeOfNoKey, 4096}},
        {"a keysym without a code after a code without a keysym",
         StoredKeyCombination{0x34, 6144},
         {XK_F21, ctrl | alt},
         {storedCodeOfNoKey, 6144}},
        {"the early default is written as what it reads as",
         StoredKeyCombination{17, 3072},
         {XK_t, ctrl | alt},
         {17, 6144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storedKeyCombinationFor(c.combination, c.previous), c.stored);
    }
}

// Every stored pair is written back as it was (but the early default's mask), and what was
// written reads back as the same settings.
TEST(StoredKeyCombinations, SettingsWriteBackTheirOwnNumbersAndReadBackEqual) {
    // Every code up to 129, plus three large ones, is paired with every mask, including Caps Lock,
    // right-hand and stray bits. Only 3072 is written differently, as 6144. Both read as Control
    // plus Alt, so reading the written pair must give equal settings.
    std::vector<std::uint32_t> codes = {0xffff, 0x10000, 4294967295u};
    for (std::uint32_t code = 0; code < 130; ++code) codes.push_back(code);
    const std::uint32_t masks[] = {0,    256,         512,      1024,  2048,  3072,        4096,
                                   6144, 8192,        16384,    32768, 0xff,  3072 | 512,  1024 | 4096,
                                   4864, 4294967295u, 1u << 31, 65536, 40960, 2048 | 16384};
    for (const std::uint32_t code : codes) {
        for (const std::uint32_t mask : masks) {
            SCOPED_TRACE(std::to_string(code) + "/" + std::to_string(mask));
            const StoredKeyCombination stored{code, mask};
            AppSettings read;
            setHotKeyFromStored(read, stored);
            const StoredKeyCombination written = storedHotKey(read);
            EXPECT_EQ(written, (mask == 3072 ? StoredKeyCombination{code, 6144} : stored));
            AppSettings readAgain;
            setHotKeyFromStored(readAgain, written);
            EXPECT_EQ(readAgain, read);
        }
    }
}

}  // namespace
}  // namespace zandle
