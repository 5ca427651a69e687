#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <vector>

#include "Platform/HotKeys/CarbonKeys.h"
#include "Platform/HotKeys/HotKeyService.h"
#include "Platform/Xcb/XKeyboardMap.h"

class QSocketNotifier;

namespace zandle {

class XcbConnection;

// Hot keys as passive key grabs on the root window, on an X connection of Zandle's own whose
// events are read when its socket becomes readable. Each combination is grabbed with every mix
// of Caps Lock, Num Lock and Scroll Lock, and grabbed again when the keyboard mapping changes.
class XcbHotKeyService final : public QObject, public HotKeyService {
public:
    // Null without an X server.
    static std::unique_ptr<XcbHotKeyService> create();
    ~XcbHotKeyService() override;

    std::int32_t installHandler(PressedHandler handler) override;
    void removeHandler() override;
    // Fails with the X error code of the refused grab (10, BadAccess, when another client holds
    // the combination), or 2 (BadValue) for a key this keyboard does not have.
    HotKeyRegistration registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                      std::uint32_t modifiers) override;
    void unregisterHotKey(HotKeyHandle handle) override;

private:
    struct Grab {
        std::uint32_t id = 0;
        std::uint32_t keyCode = 0;    // Carbon
        std::uint32_t modifiers = 0;  // Carbon
        std::vector<std::uint8_t> keycodes;
        std::uint16_t mask = 0;
    };

    explicit XcbHotKeyService(std::unique_ptr<XcbConnection> connection);
    void readKeyboard();
    // Grabs every key code and lock variant of `grab`; returns 0 or the first X error code.
    int grab(Grab& grab);
    void ungrab(const Grab& grab);
    void readEvents();
    void handleEvent(const void* event);

    std::unique_ptr<XcbConnection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    KeyboardMapping keyboard_;
    ModifierBits bits_;
    std::map<HotKeyHandle, Grab> grabs_;
    HotKeyHandle lastHandle_ = 0;
    PressedHandler handler_;
    // An auto-repeating key sends a release and a press with the same time stamp.
    std::uint32_t lastReleaseTime_ = 0;
    std::uint8_t lastReleaseKeycode_ = 0;
};

}  // namespace zandle
