#pragma once

#include <functional>
#include <memory>

namespace zandle {

// Escape while no window of ours has the keyboard: the key is grabbed on the whole display for
// as long as it is held, and every other key still goes where it would have gone.
class KeyboardGrab {
public:
    virtual ~KeyboardGrab() = default;
    // Takes the Escape key (alone, whatever the lock keys); `onEscape` runs on the main thread at
    // each press until release(). Returns whether the grab is held: another program may own it.
    virtual bool grabEscape(std::function<void()> onEscape) = 0;
    // Gives the key back; nothing happens when it is not held.
    virtual void release() = 0;
};

// Where no display can be grabbed (offscreen, Wayland without X): Escape is never seen.
class NoKeyboardGrab final : public KeyboardGrab {
public:
    bool grabEscape(std::function<void()>) override { return false; }
    void release() override {}
};

// The X11 grab when Qt runs on xcb, otherwise the do-nothing one.
std::unique_ptr<KeyboardGrab> makeKeyboardGrab();

}  // namespace zandle
