#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zandle {

class ForeignWindowChanges;
class XcbConnection;

// Whether `event` (an xcb event) is the configure notification of one of the root's children that
// reaches this client only because it listens to the root's substructure. Qt takes every
// configure notification it gets on the root for a change of the screens and asks the server about
// all its monitors again: a dozen round trips per frame while the user drags any window. The
// root's own configure notifications do tell of new screens and are not of this kind.
bool isRelayedConfigure(const void* event, std::uint32_t root);

// Tells when another program's top-level windows may have changed (the window manager's client
// list, or a root child created, destroyed, mapped, unmapped or reparented), at most once per turn
// of the event loop; changes of our own windows and of their frames are left out. It listens on
// Qt's X connection, or reads its own connection when there is no Qt one. On Qt's connection it
// keeps the other top-level windows' configure notifications, which only its listening brings,
// from Qt.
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
