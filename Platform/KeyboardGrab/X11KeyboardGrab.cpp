/*
 * Grabs every key code mapped to Escape on the root window of Qt's connection, and takes the
 * resulting key events out of Qt's stream in a native event filter. grabEscape drops any earlier
 * grab, looks up the key codes in the server's keyboard map, tries each with four lock
 * combinations and keeps those the server accepts. The filter is installed only while at least one
 * grab is held. release undoes both, and the destructor calls it.
 */
#include "Platform/KeyboardGrab/X11KeyboardGrab.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Platform/Xcb/XcbReply.h"
#include "ZandleCore/Runtime/Diagnostics.h"

namespace zandle {
namespace {

constexpr std::uint32_t escapeKeysym = 0xff1b;  // XK_Escape
// Masking a key's state with this keeps only the Lock and Mod2 bits, the two the grabs vary, so
// the filter compares events with the grabbed entries on those bits alone.
constexpr std::uint16_t allLockVariants = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

}  // namespace

X11KeyboardGrab::X11KeyboardGrab(xcb_connection_t* connection) : connection_(connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // Without a screen, root_ stays none and grabEscape refuses.
    root_ = screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

X11KeyboardGrab::~X11KeyboardGrab() {
    release();
}

// Asks for the whole key code range in one request and scans the flat keysym table, where entry i
// belongs to key code first + i / perCode. Example: with 4 keysyms per code and a minimum key code
// of 8, entry 37 is key code 8 + 9 = 17. A code listing Escape in several columns is added once.
// The result is empty when the reply fails.
std::vector<std::uint8_t> X11KeyboardGrab::escapeKeycodes() const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto cookie =
        xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count));
    XcbReply<xcb_get_keyboard_mapping_reply_t> reply(
        xcb_get_keyboard_mapping_reply(connection_, cookie, nullptr));
    std::vector<std::uint8_t> codes;
    if (!reply || reply->keysyms_per_keycode == 0) return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perCode = reply->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    for (int i = 0; i < total; ++i) {
        const auto code = static_cast<std::uint8_t>(first + i / perCode);
        if (syms[i] == escapeKeysym && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return codes;
}

// Escape alone, also with Caps Lock and Num Lock on. Not with any modifier: window managers
// bind Escape with modifiers (Alt+Escape), and such a grab would refuse ours as a whole.
bool X11KeyboardGrab::grabEscape(std::function<void()> onEscape) {
    // Releasing first keeps grabs from piling up across calls and drops the previous callback.
    release();
    if (root_ == XCB_WINDOW_NONE) return false;
    constexpr std::uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (const std::uint8_t code : escapeKeycodes()) {
        for (const std::uint16_t modifiers : lockVariants) {
            const auto cookie = xcb_grab_key_checked(connection_, 0, root_, modifiers, code,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
            // Each variant is checked on its own; a refused one is skipped while the rest still
            // count, so the grab may be partial.
            if (!error) grabbed_.push_back({code, modifiers});
        }
    }
    if (grabbed_.empty()) {
        diagnose("Escape is held by another program; right-click to cancel drawing");
        return false;
    }
    onEscape_ = std::move(onEscape);
    if (!filtering_) QCoreApplication::instance()->installNativeEventFilter(this);
    filtering_ = true;
    return true;
}

void X11KeyboardGrab::release() {
    for (const GrabbedKey& key : grabbed_) xcb_ungrab_key(connection_, key.code, root_, key.modifiers);
    if (!grabbed_.empty()) xcb_flush(connection_);
    grabbed_.clear();
    onEscape_ = nullptr;
    // The application object may already be gone when this runs from the destructor at exit.
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    filtering_ = false;
}

// Presses of the grabbed keys come to the root window, which Qt has no window for; they are
// answered here and kept from Qt.
bool X11KeyboardGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto type = event->response_type & 0x7f;
    // Other events are left to Qt.
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    const bool ours = std::any_of(grabbed_.begin(), grabbed_.end(), [key](const GrabbedKey& g) {
        return g.code == key->detail && g.modifiers == (key->state & allLockVariants);
    });
    // Key events for other windows, or for codes and lock states not grabbed, pass on to Qt.
    if (key->event != root_ || !ours) return false;
    if (type == XCB_KEY_PRESS && onEscape_) {
        const auto callback = onEscape_;  // it may release the grab
        callback();
    }
    // Releases of a grabbed key are swallowed too, though only presses run the callback.
    return true;
}

}  // namespace zandle
