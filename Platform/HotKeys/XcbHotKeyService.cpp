#include "Platform/HotKeys/XcbHotKeyService.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <cstdlib>

#include "Platform/Xcb/XcbConnection.h"
#include "Platform/Xcb/XcbReply.h"

namespace zandle {

namespace {

constexpr int badValue = 2;

}  // namespace

std::unique_ptr<XcbHotKeyService> XcbHotKeyService::create() {
    std::unique_ptr<XcbConnection> connection = XcbConnection::openOwn();
    if (!connection) return nullptr;
    return std::unique_ptr<XcbHotKeyService>(new XcbHotKeyService(std::move(connection)));
}

XcbHotKeyService::XcbHotKeyService(std::unique_ptr<XcbConnection> connection)
    : connection_(std::move(connection)) {
    readKeyboard();
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

XcbHotKeyService::~XcbHotKeyService() = default;  // closing the connection releases its grabs

void XcbHotKeyService::readKeyboard() {
    xcb_connection_t* c = connection_->get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const auto keyboardCookie = xcb_get_keyboard_mapping(c, setup->min_keycode, count);
    const auto modifierCookie = xcb_get_modifier_mapping(c);
    XcbReply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(c, keyboardCookie, nullptr));
    XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, modifierCookie, nullptr));
    keyboard_ = {};
    keyboard_.minKeycode = setup->min_keycode;
    if (keyboard) {
        keyboard_.keysymsPerKeycode = keyboard->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
        keyboard_.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(keyboard.get()));
    }
    ModifierMapping modifierMapping;
    if (modifiers) {
        modifierMapping.keycodesPerModifier = modifiers->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        modifierMapping.keycodes.assign(codes,
                                        codes + xcb_get_modifier_mapping_keycodes_length(modifiers.get()));
    }
    bits_ = modifierBitsFor(modifierMapping, keyboard_);
}

std::int32_t XcbHotKeyService::installHandler(PressedHandler handler) {
    handler_ = std::move(handler);
    return 0;
}

void XcbHotKeyService::removeHandler() {
    handler_ = nullptr;
}

int XcbHotKeyService::grab(Grab& grab) {
    grab.mask = xModifiersForCarbon(grab.modifiers, bits_);
    const std::optional<std::uint32_t> keysym = keysymForCarbonKeyCode(grab.keyCode);
    grab.keycodes = keysym ? keyboard_.keycodesFor(*keysym) : std::vector<std::uint8_t>{};
    if (grab.keycodes.empty()) return badValue;
    xcb_connection_t* c = connection_->get();
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint8_t keycode : grab.keycodes)
        for (const std::uint16_t mask : lockVariants(grab.mask, bits_))
            cookies.push_back(xcb_grab_key_checked(c, 1, connection_->root(), mask, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int status = 0;
    for (const xcb_void_cookie_t cookie : cookies) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error && status == 0) status = error->error_code;
    }
    // Checking read the socket: events that came with the replies wait in the queue.
    if (notifier_)
        QMetaObject::invokeMethod(
            this, [this] { readEvents(); }, Qt::QueuedConnection);
    return status;
}

void XcbHotKeyService::ungrab(const Grab& grab) {
    xcb_connection_t* c = connection_->get();
    // Ungrabbing a combination held by another client leaves that client's grab alone.
    for (const std::uint8_t keycode : grab.keycodes)
        for (const std::uint16_t mask : lockVariants(grab.mask, bits_))
            xcb_ungrab_key(c, keycode, connection_->root(), mask);
    xcb_flush(c);
}

HotKeyRegistration XcbHotKeyService::registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                                    std::uint32_t modifiers) {
    Grab candidate{id, keyCode, modifiers, {}, 0};
    if (const int status = grab(candidate); status != 0) {
        ungrab(candidate);
        return std::int32_t{status};
    }
    const HotKeyHandle handle = ++lastHandle_;
    grabs_[handle] = std::move(candidate);
    return handle;
}

void XcbHotKeyService::unregisterHotKey(HotKeyHandle handle) {
    const auto it = grabs_.find(handle);
    if (it == grabs_.end()) return;
    ungrab(it->second);
    grabs_.erase(it);
}

void XcbHotKeyService::readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->get())) {
        handleEvent(event);
        std::free(event);
    }
}

void XcbHotKeyService::handleEvent(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* press = static_cast<const xcb_key_press_event_t*>(message);
            if (press->time == lastReleaseTime_ && press->detail == lastReleaseKeycode_) return;  // repeat
            const std::uint16_t state = significantModifiers(press->state, bits_);
            for (const auto& [handle, grab] : grabs_) {
                const bool key = std::find(grab.keycodes.begin(), grab.keycodes.end(), press->detail) !=
                                 grab.keycodes.end();
                if (key && state == grab.mask) {
                    if (handler_) handler_(grab.id);
                    return;
                }
            }
            return;
        }
        case XCB_KEY_RELEASE: {
            const auto* release = static_cast<const xcb_key_release_event_t*>(message);
            lastReleaseTime_ = release->time;
            lastReleaseKeycode_ = release->detail;
            return;
        }
        case XCB_MAPPING_NOTIFY: {
            const auto* mapping = static_cast<const xcb_mapping_notify_event_t*>(message);
            if (mapping->request == XCB_MAPPING_POINTER) return;
            // The keys or lock modifiers moved: grab every combination where it now is.
            for (auto& [handle, grab] : grabs_) ungrab(grab);
            readKeyboard();
            for (auto& [handle, grab] : grabs_) this->grab(grab);
            return;
        }
        default:
            return;
    }
}

}  // namespace zandle
