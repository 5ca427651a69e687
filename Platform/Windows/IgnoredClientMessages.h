#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <vector>

namespace zandle {

// Drops, before Qt sees them, client messages that window managers send to every window they
// manage and that Qt has no use for (openbox's _KDE_WM_CHANGE_STATE at every map). Qt asks the
// server for the name of each message it does not handle in order to log it: a round trip per
// fence at start-up for a line nobody needs.
class IgnoredClientMessages final : public QAbstractNativeEventFilter {
public:
    // `types`: the atoms of the messages to drop (XCB_ATOM_NONE entries are left out).
    explicit IgnoredClientMessages(std::vector<std::uint32_t> types);
    ~IgnoredClientMessages() override;
    IgnoredClientMessages(const IgnoredClientMessages&) = delete;
    IgnoredClientMessages& operator=(const IgnoredClientMessages&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::vector<std::uint32_t> types_;
};

}  // namespace zandle
