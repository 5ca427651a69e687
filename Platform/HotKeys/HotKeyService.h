#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace zandle {

struct KeyCombination;

// A live registration, as handed out by a HotKeyService.
using HotKeyHandle = std::uint64_t;

// Why a registration failed.
enum class HotKeyFailure : std::uint8_t {
    unavailable,  // no hot keys at all: no X display
    noSuchKey,    // no key of this keyboard makes the combination's keysym
    taken,        // another program holds the combination
    refused,      // the server refused the combination for another reason
};

// The outcome of a registration: a handle, or why there is none.
using HotKeyRegistration = std::variant<HotKeyHandle, HotKeyFailure>;

// The system's hot-key service: key combinations (X keysym + modifiers) that reach this
// application whichever program has the keyboard. Main thread only.
class HotKeyService {
public:
    using PressedHandler = std::function<void(std::uint32_t id)>;

    virtual ~HotKeyService() = default;
    // Installs the one handler that hears every press of every registered combination, by the
    // id it was registered with; returns 0 or a failure status.
    virtual std::int32_t installHandler(PressedHandler handler) = 0;
    virtual void removeHandler() = 0;
    virtual HotKeyRegistration registerHotKey(std::uint32_t id, const KeyCombination& combination) = 0;
    virtual void unregisterHotKey(HotKeyHandle handle) = 0;
};

// Without a display there are no hot keys: every registration fails as unavailable.
class NoHotKeyService final : public HotKeyService {
public:
    std::int32_t installHandler(PressedHandler) override { return 0; }
    void removeHandler() override {}
    HotKeyRegistration registerHotKey(std::uint32_t, const KeyCombination&) override {
        return HotKeyFailure::unavailable;
    }
    void unregisterHotKey(HotKeyHandle) override {}
};

// The X11 service on a connection of its own, or the do-nothing one without an X server.
std::unique_ptr<HotKeyService> makeHotKeyService();

}  // namespace zandle
