// zandle-desktop-shell: the desktop shell service from the command line, for trying a desktop file
// manager by hand and for the end-to-end tests. It keeps running and reads one command per line:
//   backend | hidden | hide | show | positions
// and answers "backend <name>", "hidden true|false", "done", or "position <x> <y> <path>" lines
// ending with "end". Whenever the backend switches it prints "switched <name>". End of input quits.
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <iostream>
#include <string>

#include "Platform/DesktopShell/DesktopShell.h"
#include "Platform/DesktopShell/DesktopShellFactory.h"

namespace {

void answer(zandle::DesktopShell& shell, const std::string& command) {
    if (command == "backend") {
        std::cout << "backend " << shell.backendName() << std::endl;
    } else if (command == "hidden") {
        std::cout << "hidden " << (shell.areDesktopIconsHidden() ? "true" : "false") << std::endl;
    } else if (command == "hide" || command == "show") {
        shell.setDesktopIconsHidden(command == "hide");
        std::cout << "done" << std::endl;
    } else if (command == "positions") {
        for (const zandle::DesktopIconPosition& position : shell.desktopIconPositions())
            std::cout << "position " << position.x << ' ' << position.y << ' ' << position.url.string()
                      << '\n';
        std::cout << "end" << std::endl;
    } else {
        std::cout << "unknown " << command << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    std::shared_ptr<zandle::DesktopShell> shell;
    shell =
        zandle::makeDesktopShell([&shell] { std::cout << "switched " << shell->backendName() << std::endl; });
    std::cout << "backend " << shell->backendName() << std::endl;

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!command.empty()) answer(*shell, command);
        }
    });
    return application.exec();
}
