#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <optional>

#include "ZandleCore/Runtime/Signal.h"

struct xcb_connection_t;

namespace zandle {

// What happened to the selection a compositing manager holds while it runs (_NET_WM_CM_S<screen>).
enum class SelectionChange { ownerSet, ownerWindowDestroyed, ownerClientClosed };

// The change an XFixes selection event reports, from its subtype; absent for one we do not know.
std::optional<SelectionChange> selectionChangeFromSubtype(std::uint8_t subtype);
// Whether a compositing manager runs after the change: while its selection has an owner.
bool compositingAfter(SelectionChange change, std::uint32_t newOwner);

// Follows whether a compositing manager runs on one screen: the owner of its selection, asked
// once and then learnt from XFixes selection events on Qt's connection, so that painting never
// waits for the server. Without XFixes the server is asked each time. Main thread only.
class CompositorWatcher final : public QAbstractNativeEventFilter {
public:
    CompositorWatcher(xcb_connection_t* connection, std::uint32_t root, std::uint32_t selection);
    ~CompositorWatcher() override;
    CompositorWatcher(const CompositorWatcher&) = delete;
    CompositorWatcher& operator=(const CompositorWatcher&) = delete;

    bool isCompositing() const;
    // Called with the new state each time a compositing manager starts or stops.
    [[nodiscard]] Subscription observe(std::function<void(bool compositing)> onChange);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool askServer() const;
    void apply(SelectionChange change, std::uint32_t newOwner);

    xcb_connection_t* connection_;  // Qt's
    std::uint32_t selection_;
    std::uint8_t selectionNotifyType_ = 0;  // the XFixes event code; 0 without XFixes
    bool compositing_ = false;
    Signal<bool> changed_;
};

}  // namespace zandle
