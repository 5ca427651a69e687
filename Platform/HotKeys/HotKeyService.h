#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace zandle {

// A live registration, as handed out by a HotKeyService.
using HotKeyHandle = std::uint64_t;

// The outcome of a registration: a handle, or the failure status (never 0).
using HotKeyRegistration = std::variant<HotKeyHandle, std::int32_t>;

// The system's hot-key service: key combinations that reach this application whichever program
// has the keyboard. Key codes and modifier masks are the stored Carbon ones (key 3 is F, Control
// 4096, Option 2048, Shift 512, Command 256). Main thread only.
class HotKeyService {
public:
    using PressedHandler = std::function<void(std::uint32_t id)>;

    virtual ~HotKeyService() = default;
    // Installs the one handler that hears every press of every registered combination, by the
    // id it was registered with; returns 0 or a failure status.
    virtual std::int32_t installHandler(PressedHandler handler) = 0;
    virtual void removeHandler() = 0;
    virtual HotKeyRegistration registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                              std::uint32_t modifiers) = 0;
    virtual void unregisterHotKey(HotKeyHandle handle) = 0;
};

// Without a display there are no hot keys: every registration fails with this status.
inline constexpr std::int32_t hotKeysUnavailable = -1;

class NoHotKeyService final : public HotKeyService {
public:
    std::int32_t installHandler(PressedHandler) override { return 0; }
    void removeHandler() override {}
    HotKeyRegistration registerHotKey(std::uint32_t, std::uint32_t, std::uint32_t) override {
        return hotKeysUnavailable;
    }
    void unregisterHotKey(HotKeyHandle) override {}
};

// The X11 service on a connection of its own, or the do-nothing one without an X server.
std::unique_ptr<HotKeyService> makeHotKeyService();

}  // namespace zandle
