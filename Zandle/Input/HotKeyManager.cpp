#include "Zandle/Input/HotKeyManager.h"

#include <cstdio>

#include "ZandleCore/Runtime/Diagnostics.h"
#include "ZandleCore/Runtime/MainQueue.h"

namespace zandle {

std::uint32_t rawValue(HotKeyManager::Slot slot) {
    return static_cast<std::uint32_t>(slot);
}

std::optional<HotKeyManager::Slot> hotKeySlotFromRaw(std::uint32_t raw) {
    switch (raw) {
        case 1:
            return HotKeyManager::Slot::cleanDesktop;
        case 2:
            return HotKeyManager::Slot::drawFence;
        default:
            return std::nullopt;
    }
}

std::string displayName(HotKeyManager::Slot slot) {
    return slot == HotKeyManager::Slot::cleanDesktop ? "cleanDesktop" : "drawFence";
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
    handlerInstalled_ = status == 0;
    if (!handlerInstalled_) diagnose("InstallEventHandler failed: " + std::to_string(status));
}

void HotKeyManager::registerSlot(Slot slot, std::uint32_t keyCode, std::uint32_t modifiers,
                                 std::function<void()> onPressed) {
    installHandlerOnce();
    if (!handlerInstalled_) return;
    const std::uint32_t id = rawValue(slot);
    handlers_[id] = std::move(onPressed);
    if (const auto it = hotKeyRefs_.find(id); it != hotKeyRefs_.end()) {
        service_.unregisterHotKey(it->second);
        hotKeyRefs_.erase(it);
    }
    const HotKeyRegistration outcome = service_.registerHotKey(id, keyCode, modifiers);
    if (const auto* handle = std::get_if<HotKeyHandle>(&outcome)) {
        hotKeyRefs_[id] = *handle;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", modifiers);
        diagnose("hotkey " + displayName(slot) + " registered keyCode=" + std::to_string(keyCode) +
                 " modifiers=0x" + hex);
    } else {
        diagnose("RegisterEventHotKey(" + displayName(slot) +
                 ") failed: " + std::to_string(std::get<std::int32_t>(outcome)));
    }
}

void HotKeyManager::unregisterAll() {
    for (const auto& [id, handle] : hotKeyRefs_) service_.unregisterHotKey(handle);
    hotKeyRefs_.clear();
    handlers_.clear();
    if (handlerInstalled_) service_.removeHandler();
    handlerInstalled_ = false;
}

bool HotKeyManager::isRegistered(Slot slot) const {
    return hotKeyRefs_.count(rawValue(slot)) != 0;
}

// The callback is looked up now and run from the main queue; an id without one runs nothing.
void HotKeyManager::handlePressed(std::uint32_t id) {
    const auto it = handlers_.find(id);
    std::function<void()> callback = it != handlers_.end() ? it->second : nullptr;
    std::weak_ptr<HotKeyManager*> weak = self_;
    mainQueue_->post([weak, callback = std::move(callback)] {
        const auto self = weak.lock();
        if (callback && self && *self) callback();  // not after the manager (and its owner) went
    });
}

}  // namespace zandle
