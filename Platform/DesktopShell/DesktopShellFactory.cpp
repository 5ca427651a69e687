/*
 * Builds the desktop shell for this session. makeDesktopShell opens an X connection and returns
 * the do-nothing shell when that fails; otherwise X11DesktopShell owns the connection, the
 * desktop-window reader, a shared monitor snapshot and the hidden-icons memory, and forwards every
 * call to a SwitchingDesktopShell. That switching shell is given makeBackend to build a backend
 * for each kind, together with the kind recorded in the memory. Monitor geometry is read at
 * construction and again on each Qt screen signal, into the snapshot the backends share. When an
 * application object exists, a DesktopWindowWatcher calls recheck on window changes and reports a
 * switch through onBackendChanged.
 */
#include "Platform/DesktopShell/DesktopShellFactory.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <cstdlib>

#include "Platform/DesktopShell/Backends/AccessibilityBusReader.h"
#include "Platform/DesktopShell/Backends/CajaDesktopShell.h"
#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopIconsMemory.h"
#include "Platform/DesktopShell/DesktopWindowWatcher.h"
#include "Platform/DesktopShell/Backends/GioMetadata.h"
#include "Platform/DesktopShell/Backends/NemoDesktopShell.h"
#include "Platform/DesktopShell/Backends/PcmanfmDesktopShell.h"
#include "Platform/DesktopShell/ProcessExit.h"
#include "Platform/DesktopShell/SwitchingDesktopShell.h"
#include "Platform/Xcb/XcbConnection.h"
#include "Platform/DesktopShell/XcbDesktopWindows.h"
#include "Platform/DesktopShell/Backends/XfdesktopDesktopShell.h"
#include "ZandleCore/Runtime/ProcessRunner.h"
#include "ZandleCore/Store/SystemFolders.h"

namespace zandle {

namespace {

// Only an absolute XDG_CONFIG_HOME counts; a relative or empty value falls back to $HOME/.config,
// and with HOME unset to "/.config".
Path configHome() {
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    if (configured && configured[0] == '/') return configured;
    const char* home = std::getenv("HOME");
    return Path(home ? home : "/") / ".config";
}

// An empty path when the system folders cannot be read from the environment; the backends receive
// it as it is.
Path desktopFolder() {
    const std::optional<SystemFolders> folders = SystemFolders::fromEnvironment();
    return folders ? folders->desktop : Path();
}

// Keeps an unset variable (nullopt) apart from one set to an empty string.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Fits readAccessibleDesktopItems to the reader PcmanfmDesktopShell takes, with the application
// name fixed to "pcmanfm".
std::vector<AccessibleItem> readPcmanfmItems(std::uint32_t pid, std::chrono::milliseconds timeout) {
    return readAccessibleDesktopItems(pid, "pcmanfm", timeout);
}

// No stored record, or a backend name that is not one of the five raw values, gives none.
DesktopShellKind rememberedKind(const DesktopIconsMemory& memory) {
    const std::optional<HiddenDesktopIcons> record = memory.recall();
    if (!record) return DesktopShellKind::none;
    return desktopShellKindFromRaw(record->backend).value_or(DesktopShellKind::none);
}

// Owns everything an X11 desktop shell runs on; every call goes to the switching shell.
class X11DesktopShell final : public DesktopShell {
public:
    // Members are built in declaration order, which these initialisers rely on: windows_ reads
    // connection_, and shell_ reads memory_ and is handed makeBackend, which uses runner_,
    // windows_, monitors_ and memory_, all declared before it.
    X11DesktopShell(std::unique_ptr<XcbConnection> connection, std::function<void()> onBackendChanged)
        : connection_(std::move(connection)),
          windows_(*connection_),
          monitors_(std::make_shared<MonitorSnapshot>()),
          memory_(std::make_shared<DesktopIconsMemory>(DesktopIconsMemory::defaultPath())),
          shell_(
              windows_, [this](DesktopShellKind kind) { return makeBackend(kind); },
              rememberedKind(*memory_)) {
        // The snapshot is filled before the screen signals are connected, so it holds the current
        // layout even if no signal ever fires.
        readMonitors();
        watchScreens();
        // Watching needs an event loop; without one the backend chosen now stays.
        if (!QCoreApplication::instance()) return;
        // watcher_ is declared after shell_ and is therefore destroyed before it, so this callback
        // cannot reach a destroyed shell_; onBackendChanged runs only when recheck returns true.
        watcher_ = std::make_unique<DesktopWindowWatcher>(*connection_, [this, onBackendChanged] {
            if (shell_.recheck() && onBackendChanged) onBackendChanged();
        });
    }
    // The screen lambdas capture this without a context object, so Qt would keep calling them
    // after destruction unless they are disconnected here.
    ~X11DesktopShell() override {
        for (const QMetaObject::Connection& connection : screenConnections_) QObject::disconnect(connection);
    }

    bool areDesktopIconsHidden() override { return shell_.areDesktopIconsHidden(); }
    void setDesktopIconsHidden(bool hidden) override { shell_.setDesktopIconsHidden(hidden); }
    std::string backendName() const override { return shell_.backendName(); }
    DesktopWindowIdentity desktopWindowIdentity() const override { return shell_.desktopWindowIdentity(); }
    std::vector<DesktopIconPosition> desktopIconPositions() override { return shell_.desktopIconPositions(); }

private:
    // Each call builds a new backend sharing runner_, monitors_ and memory_; configHome() and
    // desktopFolder() are read from the environment at that moment. none, and any value outside
    // the enum, falls through to NoDesktopShell.
    std::shared_ptr<DesktopShell> makeBackend(DesktopShellKind kind) {
        switch (kind) {
            case DesktopShellKind::pcmanfm:
                return std::make_shared<PcmanfmDesktopShell>(
                    runner_, windows_, monitors_, memory_,
                    PcmanfmDesktopShell::Paths{"pcmanfm", configHome(), desktopFolder(), "/proc",
                                               waitForProcessExit, readPcmanfmItems,
                                               environment("GTK_MODULES")});
            case DesktopShellKind::caja:
                return std::make_shared<CajaDesktopShell>(runner_, monitors_, memory_, desktopFolder(),
                                                          readGioAttribute);
            case DesktopShellKind::nemo:
                return std::make_shared<NemoDesktopShell>(runner_, monitors_, memory_, desktopFolder(),
                                                          readGioAttribute);
            case DesktopShellKind::xfdesktop:
                return std::make_shared<XfdesktopDesktopShell>(runner_, monitors_, memory_, configHome(),
                                                               desktopFolder());
            case DesktopShellKind::none:
                break;
        }
        return std::make_shared<NoDesktopShell>();
    }

    // Qt's screens are used only under a QGuiApplication, since a plain QCoreApplication has none;
    // each screen's geometry becomes one Rect in the order Qt lists them.
    void readMonitors() {
        std::vector<Rect> monitors;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            for (const QScreen* screen : QGuiApplication::screens()) {
                const QRect frame = screen->geometry();
                monitors.push_back(
                    {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())});
            }
        }
        // If even the X screen cannot be read, the snapshot is set to an empty list.
        if (monitors.empty()) {
            // Without Qt's screens, the whole X screen counts as one monitor.
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_->get())).data;
            if (screen)
                monitors.push_back({0, 0, double(screen->width_in_pixels), double(screen->height_in_pixels)});
        }
        // Replaces the list inside the shared snapshot, so every backend holding monitors_ sees
        // the new layout.
        monitors_->set(std::move(monitors));
    }

    // Without a QGuiApplication there are no screen signals, and the monitors stay as first read.
    void watchScreens() {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!application) return;
        const auto refresh = [this] { readMonitors(); };
        const auto follow = [this, refresh](QScreen* screen) {
            screenConnections_.push_back(QObject::connect(screen, &QScreen::geometryChanged, refresh));
        };
        for (QScreen* screen : QGuiApplication::screens()) follow(screen);
        screenConnections_.push_back(
            QObject::connect(application, &QGuiApplication::screenAdded, [refresh, follow](QScreen* screen) {
                follow(screen);
                refresh();
            }));
        screenConnections_.push_back(QObject::connect(application, &QGuiApplication::screenRemoved, refresh));
        screenConnections_.push_back(
            QObject::connect(application, &QGuiApplication::primaryScreenChanged, refresh));
    }

    PosixProcessRunner runner_;
    // Declared before windows_ and watcher_, which are built from it, so it is destroyed after
    // them.
    std::unique_ptr<XcbConnection> connection_;
    XcbDesktopWindows windows_;
    std::shared_ptr<MonitorSnapshot> monitors_;
    std::shared_ptr<DesktopIconsMemory> memory_;
    // Built from windows_ and memory_, both declared above it, which is what the initialiser order
    // requires.
    SwitchingDesktopShell shell_;
    std::unique_ptr<DesktopWindowWatcher> watcher_;
    std::vector<QMetaObject::Connection> screenConnections_;
};

}  // namespace

// A failed connection still gives a working shell, so callers always receive a non-null result.
std::unique_ptr<DesktopShell> makeDesktopShell(std::function<void()> onBackendChanged) {
    std::unique_ptr<XcbConnection> connection = XcbConnection::open();
    if (!connection) return std::make_unique<NoDesktopShell>();
    return std::make_unique<X11DesktopShell>(std::move(connection), std::move(onBackendChanged));
}

}  // namespace zandle
