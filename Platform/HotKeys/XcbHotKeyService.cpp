/*
 * Turns hot-key registrations into passive key grabs on the root window of a private X connection
 * and reports presses of them to one installed handler. registerHotKey works out the combination's
 * key codes and modifier mask on the current keyboard map, then grabs every key code with every
 * lock variant. The grab is stored under a new handle only if every request succeeded. A socket
 * notifier drains the connection's event queue: presses are matched against the stored grabs,
 * releases feed the auto-repeat filter, and keyboard mapping changes drop and retake every stored
 * grab on the reread map.
 */
#include "Platform/HotKeys/XcbHotKeyService.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>

#include "Platform/Xcb/XcbConnection.h"
#include "Platform/Xcb/XcbReply.h"

namespace zandle {

namespace {

// Compared with the error code of each failed grab request; a match is reported as taken, any
// other code as refused.
constexpr int badAccess = 10;

}  // namespace

// The constructor is private, so this is the way to build the service; null when
// XcbConnection::openOwn gives no connection.
std::unique_ptr<XcbHotKeyService> XcbHotKeyService::create() {
    std::unique_ptr<XcbConnection> connection = XcbConnection::openOwn();
    if (!connection) return nullptr;
    return std::unique_ptr<XcbHotKeyService>(new XcbHotKeyService(std::move(connection)));
}

// keyboard_ is built from connection_ in the initializer list, which works only because
// connection_ is declared before it in the class.
XcbHotKeyService::XcbHotKeyService(std::unique_ptr<XcbConnection> connection)
    : connection_(std::move(connection)), keyboard_(connection_->get()) {
    // Each time the connection's descriptor becomes readable, readEvents drains everything xcb has
    // queued.
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

// Members are destroyed in reverse declaration order, so the notifier goes before the connection
// whose descriptor it watches.
XcbHotKeyService::~XcbHotKeyService() = default;  // closing the connection releases its grabs

// Replaces any earlier handler, since one handler serves every registration; always returns 0.
std::int32_t XcbHotKeyService::installHandler(PressedHandler handler) {
    handler_ = std::move(handler);
    return 0;
}

void XcbHotKeyService::removeHandler() {
    handler_ = nullptr;
}

// mask and keycodes are filled in before any request, so even a failed grab tells ungrab() what to
// release. All requests are sent before any is checked, so the server answers them together
// instead of one round trip each.
std::optional<HotKeyFailure> XcbHotKeyService::grab(Grab& grab) {
    grab.mask = xModifiersFor(grab.combination.modifiers, keyboard_.modifierBits());
    grab.keycodes = keyboard_.keycodesFor(grab.combination.keysym);
    // A keysym that no key of this keyboard produces sends no request at all.
    if (grab.keycodes.empty()) return HotKeyFailure::noSuchKey;
    xcb_connection_t* c = connection_->get();
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint8_t keycode : grab.keycodes)
        for (const std::uint16_t mask : lockVariants(grab.mask, keyboard_.modifierBits()))
            cookies.push_back(xcb_grab_key_checked(c, 1, connection_->root(), mask, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::optional<HotKeyFailure> failure;
    for (const xcb_void_cookie_t cookie : cookies) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        // Every cookie is checked even after a failure, but only the first error decides the kind
        // reported.
        if (error && !failure)
            failure = error->error_code == badAccess ? HotKeyFailure::taken : HotKeyFailure::refused;
    }
    // Checking read the socket: events that came with the replies wait in the queue.
    if (notifier_)
        QMetaObject::invokeMethod(
            this, [this] { readEvents(); }, Qt::QueuedConnection);
    return failure;
}

// Releases the same key code and mask set that grab() took, as long as the modifier bits are
// unchanged; the mapping handler therefore ungrabs before rereading the keyboard. The flush sends
// the requests, since no reply is awaited.
void XcbHotKeyService::ungrab(const Grab& grab) {
    xcb_connection_t* c = connection_->get();
    // Ungrabbing a combination held by another client leaves that client's grab alone.
    for (const std::uint8_t keycode : grab.keycodes)
        for (const std::uint16_t mask : lockVariants(grab.mask, keyboard_.modifierBits()))
            xcb_ungrab_key(c, keycode, connection_->root(), mask);
    xcb_flush(c);
}

// On failure the partial grabs are released and nothing is stored, so no handle is spent. Handles
// start at 1 and grow by one per success.
HotKeyRegistration XcbHotKeyService::registerHotKey(std::uint32_t id, const KeyCombination& combination) {
    Grab candidate{id, combination, {}, 0};
    if (const std::optional<HotKeyFailure> failure = grab(candidate)) {
        ungrab(candidate);
        return *failure;
    }
    const HotKeyHandle handle = ++lastHandle_;
    grabs_[handle] = std::move(candidate);
    return handle;
}

// An unknown or already removed handle is ignored.
void XcbHotKeyService::unregisterHotKey(HotKeyHandle handle) {
    const auto it = grabs_.find(handle);
    if (it == grabs_.end()) return;
    ungrab(it->second);
    grabs_.erase(it);
}

// xcb_poll_for_event hands each event to the caller, so it is freed after handling.
void XcbHotKeyService::readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->get())) {
        handleEvent(event);
        std::free(event);
    }
}

void XcbHotKeyService::handleEvent(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The 0x7f mask drops the bit X sets on events sent by another client, so such events are
    // matched like real ones.
    switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* press = static_cast<const xcb_key_press_event_t*>(message);
            // Example: a held key repeating sends a release at time T and then a press at T with
            // the same key code; that press is dropped, so the handler runs once per physical
            // press.
            if (press->time == lastReleaseTime_ && press->detail == lastReleaseKeycode_) return;  // repeat
            const std::uint16_t state = significantModifiers(press->state, keyboard_.modifierBits());
            // Only the first matching grab fires. The map is ordered by handle, so among
            // duplicates the earliest registration wins; with no handler installed, the press is
            // still consumed.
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
            // Only keys are grabbed, so pointer-button mapping changes need nothing.
            if (mapping->request == XCB_MAPPING_POINTER) return;
            // The keys or lock modifiers moved: grab every combination where it now is.
            for (auto& [handle, grab] : grabs_) ungrab(grab);
            keyboard_.read();
            // Results of regrabbing are discarded: a combination that can no longer be grabbed
            // stays stored and its handle stays valid.
            for (auto& [handle, grab] : grabs_) this->grab(grab);
            return;
        }
        default:
            return;
    }
}

}  // namespace zandle
