#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "Platform/Dispatch/TerminationSignals.h"
#include "Zandle/Application.h"
#include "Zandle/QtMessageFilter.h"
#include "Zandle/QtTranslations.h"
#include "Zandle/Widgets/BundledIcons.h"
#include "ZandleCore/Files/InstanceLock.h"
#include "ZandleCore/Runtime/Diagnostics.h"

int main(int argc, char** argv) {
    auto folders = zandle::SystemFolders::fromEnvironment();
    if (!folders) {
        zandle::diagnose("no home folder; cannot find the data folder or the Desktop");
        return 1;
    }
    // A second Zandle on the same document would overwrite the first one's saves.
    const zandle::InstanceLock instance(folders->defaultStoreDirectory());
    if (instance.outcome() == zandle::InstanceLock::Outcome::heldElsewhere) {
        zandle::diagnose("already running");
        return 0;
    }

    // Fences need X11 window hints (below, sticky, all workspaces); under Wayland, XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    zandle::installQtMessageFilter();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandle"));
    QApplication::setDesktopFileName(QStringLiteral(ZANDLE_APP_ID));
    QApplication::setApplicationVersion(QStringLiteral(ZANDLE_VERSION));
    QApplication::setWindowIcon(zandle::bundledIcon({QStringLiteral(":/icons/zandle-256.png")}));
    if (!zandle::installQtTranslations(app)) zandle::diagnose("Qt's Chinese translations are not installed");
    // No main window: closing the last window (a dialog) must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    zandle::Application application(zandle::makeAppServices(*folders));

    // A logout (SIGHUP), kill (SIGTERM) or Ctrl+C (SIGINT) quits like the menu does.
    zandle::TerminationSignals termination([](int) { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&application] { application.shutdown(); });
    QTimer::singleShot(0, &app, [&application] { application.start(); });
    return app.exec();
}
