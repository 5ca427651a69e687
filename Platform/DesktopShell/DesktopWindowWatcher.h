#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zandle {

class ForeignWindowChanges;
class XcbConnection;

// Tells when another program's top-level windows may have changed (the window manager's client
// list, or a root child created, destroyed, mapped, unmapped or reparented), at most once per turn
// of the event loop; changes of our own windows and of their frames are left out. It listens on
// Qt's X connection, or reads its own connection when there is no Qt one.
class DesktopWindowWatcher final : public QObject, public QAbstractNativeEventFilter {
public:
    DesktopWindowWatcher(const XcbConnection& connection, std::function<void()> onChange);
    ~DesktopWindowWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void handle(const void* event);
    void readOwnEvents();

    const XcbConnection& connection_;
    std::function<void()> onChange_;
    std::unique_ptr<XcbConnection> own_;  // only when the main connection is not Qt's
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<ForeignWindowChanges> changes_;
    std::uint32_t clientList_ = 0;
    std::uint32_t root_ = 0;
};

}  // namespace zandle
