/*
 * Registers the application's hot keys with the hot-key service under one id per slot, and turns
 * each press into a call of that slot's callback on the main queue. The service's single press
 * handler is installed on the first registration and removed by unregisterAll. Registration
 * handles and callbacks live in two maps keyed by the slot's raw value. The file also converts
 * between slots, raw ids and the names used in log lines.
 */
#include "Zandle/Input/HotKeyManager.h"

#include "ZandleCore/Runtime/Diagnostics.h"
#include "ZandleCore/Runtime/MainQueue.h"

namespace zandle {

namespace {

// Why `combination` could not be registered, in a few words.
std::string failureText(HotKeyFailure failure, const KeyCombination& combination) {
    const std::string name = displayName(combination);
    switch (failure) {
        case HotKeyFailure::unavailable:
            return name + ": no hot keys without an X display";
        case HotKeyFailure::noSuchKey:
            return name + " is on no key of this keyboard";
        case HotKeyFailure::taken:
            return name + " is taken by another program";
        case HotKeyFailure::refused:
            return "the X server refused " + name;
    }
    // Reached only for a value outside the enum's named cases.
    return name;
}

}  // namespace

std::uint32_t rawValue(HotKeyManager::Slot slot) {
    return static_cast<std::uint32_t>(slot);
}

// Inverse of rawValue: 0 and every number above 3 give nullopt.
std::optional<HotKeyManager::Slot> hotKeySlotFromRaw(std::uint32_t raw) {
    switch (raw) {
        case 1:
            return HotKeyManager::Slot::cleanDesktop;
        case 2:
            return HotKeyManager::Slot::drawFence;
        case 3:
            return HotKeyManager::Slot::toggleFences;
        default:
            return std::nullopt;
    }
}

std::string displayName(HotKeyManager::Slot slot) {
    switch (slot) {
        case HotKeyManager::Slot::cleanDesktop:
            return "cleanDesktop";
        case HotKeyManager::Slot::drawFence:
            return "drawFence";
        case HotKeyManager::Slot::toggleFences:
            return "toggleFences";
    }
    // Only a value outside the named cases shows up as its number.
    return std::to_string(rawValue(slot));
}

HotKeyManager::HotKeyManager(HotKeyService& service, std::shared_ptr<MainQueue> mainQueue)
    : service_(service), mainQueue_(std::move(mainQueue)), self_(std::make_shared<HotKeyManager*>(this)) {}

HotKeyManager::~HotKeyManager() {
    unregisterAll();
    *self_ = nullptr;
}

void HotKeyManager::installHandlerOnce() {
    if (handlerInstalled_) return;
    std::weak_ptr<HotKeyManager*> weak = self_;
    const std::int32_t status = service_.installHandler([weak](std::uint32_t id) {
        if (auto self = weak.lock(); self && *self) (*self)->handlePressed(id);
    });
    // Success is status 0. Any other status leaves handlerInstalled_ false, so the next
    // registerSlot tries to install the handler again.
    handlerInstalled_ = status == 0;
    if (!handlerInstalled_) diagnose("hot-key handler not installed: status " + std::to_string(status));
}

void HotKeyManager::registerSlot(Slot slot, const KeyCombination& combination,
                                 std::function<void()> onPressed) {
    installHandlerOnce();
    // Without a handler the slot's callback is not stored and nothing is registered.
    if (!handlerInstalled_) return;
    const std::uint32_t id = rawValue(slot);
    // The callback is stored before registering, so a slot whose combination fails still keeps it.
    handlers_[id] = std::move(onPressed);
    // The slot's old registration is released first, so registering the same slot again never
    // leaves two combinations for one id.
    if (const auto it = hotKeyRefs_.find(id); it != hotKeyRefs_.end()) {
        service_.unregisterHotKey(it->second);
        hotKeyRefs_.erase(it);
    }
    const HotKeyRegistration outcome = service_.registerHotKey(id, combination);
    // The outcome holds either a handle or the failure reason.
    if (const auto* handle = std::get_if<HotKeyHandle>(&outcome)) {
        hotKeyRefs_[id] = *handle;
        diagnose("hot key " + displayName(slot) + " registered: " + displayName(combination));
    } else {
        diagnose("hot key " + displayName(slot) +
                 " not registered: " + failureText(std::get<HotKeyFailure>(outcome), combination));
    }
}

void HotKeyManager::unregisterAll() {
    for (const auto& [id, handle] : hotKeyRefs_) service_.unregisterHotKey(handle);
    hotKeyRefs_.clear();
    handlers_.clear();
    // The handler is removed only after every handle is released, and only if it was installed.
    if (handlerInstalled_) service_.removeHandler();
    handlerInstalled_ = false;
}

bool HotKeyManager::isRegistered(Slot slot) const {
    return hotKeyRefs_.count(rawValue(slot)) != 0;
}

// The callback is looked up now and run from the main queue; an id without one runs nothing.
void HotKeyManager::handlePressed(std::uint32_t id) {
    const auto it = handlers_.find(id);
    // The callback is copied out now. Re-registering the slot, or unregisterAll, before the queued
    // task runs does not change which callback runs.
    std::function<void()> callback = it != handlers_.end() ? it->second : nullptr;
    std::weak_ptr<HotKeyManager*> weak = self_;
    mainQueue_->post([weak, callback = std::move(callback)] {
        const auto self = weak.lock();
        if (callback && self && *self) callback();  // not after the manager (and its owner) went
    });
}

}  // namespace zandle
