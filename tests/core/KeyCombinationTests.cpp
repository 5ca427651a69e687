/*
 * Checks that displayName turns a keysym plus modifier flags into the text of a shortcut, using a
 * table of cases compared one by one.
 */
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "ZandleCore/Model/KeyCombination.h"

namespace zandle {
namespace {

// Modifiers come out as Ctrl, Alt, Shift, Super even when the flags are combined in another order,
// as the third case shows. Letters are upper-cased, keypad keys get a Keypad prefix, XK_Prior
// reads Page Up, and a non-ASCII symbol prints as its own character.
TEST(KeyCombination, DisplayNameIsWrittenAsPeopleWriteShortcuts) {
    constexpr KeyModifiers ctrlAlt = KeyModifiers::control | KeyModifiers::alt;
    struct Case {
        KeyCombination combination;
        const char* text;
    };
    const Case cases[] = {
        {{XK_f, ctrlAlt}, "Ctrl+Alt+F"},
        {{XK_n, ctrlAlt}, "Ctrl+Alt+N"},
        {{XK_f, KeyModifiers::super | KeyModifiers::shift | ctrlAlt}, "Ctrl+Alt+Shift+Super+F"},
        {{XK_F5, KeyModifiers::shift}, "Shift+F5"},
        {{XK_F20, KeyModifiers::none}, "F20"},
        {{XK_space, KeyModifiers::super}, "Super+Space"},
        {{XK_1, KeyModifiers::control}, "Ctrl+1"},
        {{XK_slash, KeyModifiers::control}, "Ctrl+/"},
        {{XK_KP_1, KeyModifiers::control}, "Ctrl+Keypad 1"},
        {{XK_KP_Enter, KeyModifiers::control}, "Ctrl+Keypad Enter"},
        {{XK_Prior, KeyModifiers::alt}, "Alt+Page Up"},
        {{XK_Return, KeyModifiers::alt}, "Alt+Return"},
        {{XK_section, KeyModifiers::alt}, "Alt+§"},
        {{XF86XK_AudioLowerVolume, KeyModifiers::none}, "0x1008ff11"},  // no name of its own: its number
        {{keysyms::noSymbol, ctrlAlt}, "Ctrl+Alt+no key"},
    };
    // EXPECT rather than ASSERT, so every failing case is reported in one run.
    for (const Case& c : cases) EXPECT_EQ(displayName(c.combination), c.text);
}

}  // namespace
}  // namespace zandle
