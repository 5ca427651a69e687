#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Platform/HotKeys/HotKeyService.h"

namespace zandle {

// Records registrations and lets a test press a registered id.
class FakeHotKeyService final : public HotKeyService {
public:
    struct Combination {
        std::uint32_t id;
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        bool operator==(const Combination&) const = default;
    };

    std::int32_t installHandler(PressedHandler handler) override {
        ++installCalls;
        if (installStatus == 0) this->handler = std::move(handler);
        return installStatus;
    }
    void removeHandler() override { handler = nullptr; }
    HotKeyRegistration registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                      std::uint32_t modifiers) override {
        if (registerStatus != 0) return registerStatus;
        const HotKeyHandle handle = ++lastHandle;
        live[handle] = {id, keyCode, modifiers};
        return handle;
    }
    void unregisterHotKey(HotKeyHandle handle) override {
        unregistered.push_back(handle);
        live.erase(handle);
    }

    // What the system would do when the user presses the combination registered under `id`.
    void press(std::uint32_t id) {
        if (handler) handler(id);
    }

    std::int32_t installStatus = 0;
    std::int32_t registerStatus = 0;
    int installCalls = 0;
    PressedHandler handler;
    std::map<HotKeyHandle, Combination> live;
    std::vector<HotKeyHandle> unregistered;
    HotKeyHandle lastHandle = 0;
};

}  // namespace zandle
