#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <utility>
#include <vector>

namespace zandle {

// The panels' own writes of `_NET_WM_STATE` before their first map. Qt answers every
// notification that the property changed by reading the states back, a round trip per fence at
// start-up, to learn whether the window is minimized, maximized or full screen; the states
// Zandle writes are none of these. The notification a write causes carries that write's request
// number, so exactly that one is dropped before Qt sees it; the window manager's changes, and
// everything else, still reach Qt.
class OwnStateWrites final : public QAbstractNativeEventFilter {
public:
    // `stateAtom`: `_NET_WM_STATE` on the connection the writes and the events share.
    explicit OwnStateWrites(std::uint32_t stateAtom);
    ~OwnStateWrites() override;
    OwnStateWrites(const OwnStateWrites&) = delete;
    OwnStateWrites& operator=(const OwnStateWrites&) = delete;

    // A write of the states of `window` was sent as request `sequence`.
    void wrote(std::uint32_t window, unsigned int sequence);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t stateAtom_;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> pending_;  // window, request number as events carry it
};

}  // namespace zandle
