// A stand-in file manager for the end-to-end tests: it owns org.freedesktop.FileManager1 on the
// session bus and appends the URIs of every ShowItems call, one a line, to the file named by its
// first argument. It prints "ready" once the name is its own.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <cstdio>

namespace {

class StandInFileManager final : public QDBusVirtualObject {
public:
    explicit StandInFileManager(QString log) : log_(std::move(log)) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
            "<arg name=\"URIs\" type=\"as\" direction=\"in\"/><arg name=\"StartupId\" type=\"s\" "
            "direction=\"in\"/>"
            "</method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
            message.member() != QLatin1String("ShowItems"))
            return false;
        QFile log(log_);
        if (log.open(QIODevice::Append | QIODevice::Text)) {
            for (const QString& uri : message.arguments().value(0).toStringList())
                log.write((uri + '\n').toUtf8());
        }
        connection.send(message.createReply());
        return true;
    }

private:
    QString log_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    StandInFileManager manager(QString::fromLocal8Bit(argv[1]));
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager)) return 1;
    if (!bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
