#pragma once

#include "Platform/Autostart/Autostart.h"

namespace zandle {

// For tests: an autostart entry whose status and failures the test sets, counting the calls.
class FakeAutostart final : public Autostart {
public:
    bool enabled = false;
    bool failChanges = false;
    int registerCalls = 0;
    int unregisterCalls = 0;

    bool isEnabled() const override { return enabled; }
    bool registerItem() override {
        ++registerCalls;
        if (failChanges) return false;
        enabled = true;
        return true;
    }
    bool unregisterItem() override {
        ++unregisterCalls;
        if (failChanges) return false;
        enabled = false;
        return true;
    }
};

}  // namespace zandle
