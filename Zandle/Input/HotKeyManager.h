#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/HotKeys/HotKeyService.h"
#include "ZandleCore/Model/KeyCombination.h"

namespace zandle {

class MainQueue;

// The application's system-wide key combinations, one per slot. Presses are handed to the main
// queue, so a slot's callback runs after the system's event handling has returned.
class HotKeyManager {
public:
    // The raw value is also the id the combination is registered under.
    enum class Slot : std::uint32_t { cleanDesktop = 1, drawFence = 2, toggleFences = 3 };

    HotKeyManager(HotKeyService& service, std::shared_ptr<MainQueue> mainQueue);
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // Registers the combination for `slot`, replacing the slot's earlier one. Failures are logged;
    // the callback stays stored either way.
    void registerSlot(Slot slot, const KeyCombination& combination, std::function<void()> onPressed);
    // Removes every registration and callback and the event handler.
    void unregisterAll();

    bool isRegistered(Slot slot) const;

private:
    void installHandlerOnce();
    void handlePressed(std::uint32_t id);

    HotKeyService& service_;
    std::shared_ptr<MainQueue> mainQueue_;
    std::map<std::uint32_t, HotKeyHandle> hotKeyRefs_;
    std::map<std::uint32_t, std::function<void()>> handlers_;
    bool handlerInstalled_ = false;
    // Presses queued before the manager went away find this empty and do nothing.
    std::shared_ptr<HotKeyManager*> self_;
};

std::uint32_t rawValue(HotKeyManager::Slot slot);
std::optional<HotKeyManager::Slot> hotKeySlotFromRaw(std::uint32_t raw);
// The case name used in the log lines: "cleanDesktop", "drawFence", "toggleFences".
std::string displayName(HotKeyManager::Slot slot);

}  // namespace zandle
