#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/HotKeys/HotKeyService.h"
#include "Platform/Xcb/XKeyboardMap.h"
#include "ZandleCore/Model/KeyCombination.h"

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
    // Fails as noSuchKey when no key of this keyboard makes the keysym, as taken when the server
    // refuses a grab with BadAccess (another client holds the combination), and as refused for
    // any other X error; the grabs already taken are released.
    HotKeyRegistration registerHotKey(std::uint32_t id, const KeyCombination& combination) override;
    void unregisterHotKey(HotKeyHandle handle) override;

private:
    struct Grab {
        std::uint32_t id = 0;
        KeyCombination combination;
        // Where the combination is grabbed on the current keyboard map.
        std::vector<std::uint8_t> keycodes;
        std::uint16_t mask = 0;
    };

    explicit XcbHotKeyService(std::unique_ptr<XcbConnection> connection);
    // Grabs every key code and lock variant of `grab` on the current keyboard map.
    std::optional<HotKeyFailure> grab(Grab& grab);
    void ungrab(const Grab& grab);
    void readEvents();
    void handleEvent(const void* event);

    std::unique_ptr<XcbConnection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    XKeyboardMap keyboard_;
    std::map<HotKeyHandle, Grab> grabs_;
    HotKeyHandle lastHandle_ = 0;
    PressedHandler handler_;
    // An auto-repeating key sends a release and a press with the same time stamp.
    std::uint32_t lastReleaseTime_ = 0;
    std::uint8_t lastReleaseKeycode_ = 0;
};

}  // namespace zandle
