#pragma once

#include <utility>

#include "Platform/KeyboardGrab/KeyboardGrab.h"

namespace zandle {

// For tests: a grab that is held until released, counting both, with Escape pressed by the test.
class FakeKeyboardGrab final : public KeyboardGrab {
public:
    bool held = false;
    bool refuse = false;  // another program owns the key
    int grabs = 0;
    int releases = 0;

    bool grabEscape(std::function<void()> onEscape) override {
        ++grabs;
        if (refuse) return false;
        held = true;
        onEscape_ = std::move(onEscape);
        return true;
    }
    void release() override {
        ++releases;
        held = false;
        onEscape_ = nullptr;
    }
    // What the display does when Escape is pressed: only a held grab hears it.
    void pressEscape() {
        if (held && onEscape_) onEscape_();
    }

private:
    std::function<void()> onEscape_;
};

}  // namespace zandle
