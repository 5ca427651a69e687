#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Platform/HotKeys/HotKeyService.h"
#include "ZandleCore/Model/KeyCombination.h"

namespace zandle {

// Records registrations and lets a test press a registered id.
class FakeHotKeyService final : public HotKeyService {
public:
    struct Registration {
        std::uint32_t id;
        KeyCombination combination;
        bool operator==(const Registration&) const = default;
    };

    std::int32_t installHandler(PressedHandler handler) override {
        ++installCalls;
        if (installStatus == 0) this->handler = std::move(handler);
        return installStatus;
    }
    void removeHandler() override { handler = nullptr; }
    HotKeyRegistration registerHotKey(std::uint32_t id, const KeyCombination& combination) override {
        if (failure) return *failure;
        const HotKeyHandle handle = ++lastHandle;
        live[handle] = {id, combination};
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
    std::optional<HotKeyFailure> failure;  // set: every registration fails so
    int installCalls = 0;
    PressedHandler handler;
    std::map<HotKeyHandle, Registration> live;
    std::vector<HotKeyHandle> unregistered;
    HotKeyHandle lastHandle = 0;
};

}  // namespace zandle
