#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <vector>

#include "Platform/KeyboardGrab/KeyboardGrab.h"

struct xcb_connection_t;

namespace zandle {

// A passive grab of every key code that produces Escape, on the root window, with the lock keys
// in any state.
// The presses arrive on Qt's own connection and are taken out of its event stream here.
class X11KeyboardGrab final : public KeyboardGrab, private QAbstractNativeEventFilter {
public:
    explicit X11KeyboardGrab(xcb_connection_t* connection);
    ~X11KeyboardGrab() override;

    bool grabEscape(std::function<void()> onEscape) override;
    void release() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    std::vector<std::uint8_t> escapeKeycodes() const;

    xcb_connection_t* connection_;  // owned by Qt
    std::uint32_t root_ = 0;
    struct GrabbedKey {
        std::uint8_t code;
        std::uint16_t modifiers;
    };
    std::vector<GrabbedKey> grabbed_;
    std::function<void()> onEscape_;
    bool filtering_ = false;
};

}  // namespace zandle
