#include "Platform/FileActions/DesktopFileActions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>

#include "ZandleCore/Runtime/WorkQueue.h"

namespace zandle {
namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

QUrl fileUrl(const Path& url) {
    return QUrl::fromLocalFile(QString::fromStdString(url.string()));
}

void openContainingFolder(const Path& url) {
    QDesktopServices::openUrl(fileUrl(url.parent_path()));
}

// Whether a file manager owns the interface now or can be started for it.
bool fileManagerOffered(const QDBusConnection& bus) {
    const QDBusConnectionInterface* names = bus.interface();
    if (!names) return false;
    if (names->isServiceRegistered(fileManagerService)) return true;
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(fileManagerService);
}

}  // namespace

DesktopFileActions::DesktopFileActions() : trashQueue_(std::make_unique<WorkQueue>(1)) {}

DesktopFileActions::~DesktopFileActions() = default;

void DesktopFileActions::open(const Path& url) {
    QDesktopServices::openUrl(fileUrl(url));
}

// Asked without waiting on the main thread: a file manager that does not answer, or answers with
// an error, leaves the containing folder opened instead.
void DesktopFileActions::reveal(const Path& url) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !fileManagerOffered(bus)) {
        openContainingFolder(url);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{fileUrl(url).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [url](QDBusPendingCallWatcher* done) {
                         if (done->isError()) openContainingFolder(url);
                         done->deleteLater();
                     });
}

void DesktopFileActions::moveToTrash(const Path& url) {
    trashQueue_->async([path = QString::fromStdString(url.string())] {
        QFile::moveToTrash(path);  // a failure leaves the file where it is
    });
}

std::unique_ptr<FileActions> makeFileActions() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return std::make_unique<NoFileActions>();
    return std::make_unique<DesktopFileActions>();
}

}  // namespace zandle
