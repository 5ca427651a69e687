/*
 * Builds the application from its platform services, runs launch and quit, and turns tray,
 * hot-key, double-click and drawing actions into fence store operations. The constructor gives
 * each absent optional backend a do-nothing one, so later code can dereference it, then builds the
 * draw controller, icon collector, hot-key manager and click monitor. start() seeds the first run,
 * recovers storage, creates the fence manager and wires the tray, hot keys, click monitor and
 * screen changes; manager_ stays null until then, which is why several callbacks check it.
 * shutdown() restores the real desktop icons and blocks until the last save is written.
 */
#include "Zandle/Application.h"

#include <unistd.h>

#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "Platform/Autostart/Autostart.h"
#include "Platform/FileActions/FileActions.h"
#include "Platform/HotKeys/HotKeyService.h"
#include "Platform/KeyboardGrab/KeyboardGrab.h"
#include "Platform/PointerMonitor/PointerMonitor.h"
#include "Platform/Windows/Screens.h"
#include "Platform/Windows/WindowSystem.h"
#include "Zandle/AboutDialog.h"
#include "Zandle/Draw/FenceDrawController.h"
#include "Zandle/Fence/FenceManager.h"
#include "Zandle/Input/DesktopClickMonitor.h"
#include "Zandle/Input/HotKeyManager.h"
#include "Zandle/Prompts.h"
#include "Zandle/Settings/SettingsWindow.h"
#include "Zandle/Tray/TrayIcon.h"
#include "Zandle/Widgets/IdleQuiet.h"
#include "Zandle/Widgets/SymbolIcons.h"
#include "ZandleCore/Desktop/DesktopIcons.h"
#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Layout/GridLayout.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

// Size of the Desktop portal fence made on the first run; newFenceSize is used for fences made
// from the menu and for new portal fences.
constexpr Size firstRunSize{400, 300};
constexpr Size newFenceSize{360, 260};
// Used as the screen frame when no main visible frame is reported, and for placing a new fence
// before the manager exists.
constexpr Rect noScreenFrame{0, 0, 1440, 900};
// The settings window opens at 560×700, is centred by half of this size, and cannot shrink below
// 480×480.
constexpr QSize settingsSize{560, 700};
constexpr QSize settingsMinimumSize{480, 480};

// The names and prompts the application itself shows (marked with QT_TRANSLATE_NOOP("Application",
// …)), in the language it speaks.
std::string text(const char* source) {
    // Qt returns the source text itself when no loaded translator has one.
    return QCoreApplication::translate("Application", source).toStdString();
}

// The title shared by fences made from the tray's New Fence and by drawn fences.
std::string newFenceTitle() {
    return text(QT_TRANSLATE_NOOP("Application", "New Fence"));
}

}  // namespace

// Defined here, where the service types are complete, so the unique_ptr members can be destroyed
// and moved.
AppServices::AppServices() = default;
AppServices::~AppServices() = default;
AppServices::AppServices(AppServices&&) noexcept = default;
AppServices& AppServices::operator=(AppServices&&) noexcept = default;

// store_ reads services_.folders after services_ has been moved in; this works only because
// services_ is declared before store_.
Application::Application(AppServices services)
    : services_(std::move(services)),
      store_(FenceStore::create(services_.mainQueue, services_.folders, services_.storeDirectory)) {
    // The theme-icon folder is set only when a cache home is known.
    if (!services_.folders.cacheHome.empty())
        rememberThemeIconAnswersIn(services_.folders.cacheHome / "Zandle" / "theme-icons");
    // Absent optional backends get do-nothing ones so every later dereference has an object; the
    // keyboard grab must be filled before the draw controller, which takes it by reference.
    if (!services_.fileActions) services_.fileActions = std::make_unique<NoFileActions>();
    if (!services_.autostart) services_.autostart = std::make_unique<NoAutostart>();
    if (!services_.keyboardGrab) services_.keyboardGrab = std::make_unique<NoKeyboardGrab>();
    drawController_ = std::make_unique<FenceDrawController>(*services_.screens, *services_.windowSystem,
                                                            *services_.keyboardGrab);
    iconCollector_ =
        std::make_unique<DesktopIconCollector>(services_.desktopIconPositions, services_.mainQueue);
    // Hot keys and the pointer monitor are likewise filled before the managers below take them by
    // reference.
    if (!services_.hotKeys) services_.hotKeys = std::make_unique<NoHotKeyService>();
    if (!services_.pointerMonitor) services_.pointerMonitor = std::make_unique<NoPointerMonitor>();
    // An absent identity function asks a NoDesktopShell each time it is called.
    if (!services_.desktopWindowIdentity)
        services_.desktopWindowIdentity = [] { return NoDesktopShell().desktopWindowIdentity(); };
    hotKeys_ = std::make_unique<HotKeyManager>(*services_.hotKeys, services_.mainQueue);
    clickMonitor_ = std::make_unique<DesktopClickMonitor>(
        *services_.pointerMonitor, *services_.screens, services_.mainQueue, services_.desktopWindowIdentity,
        static_cast<std::int32_t>(::getpid()));
    // The destructor resets this subscription first, so its callback, which holds this, cannot run
    // during teardown.
    if (services_.desktopFileManagerChanged)
        fileManagerChanges_ =
            services_.desktopFileManagerChanged->connect([this] { desktopFileManagerChanged(); });
}

// Subscriptions and workers that call back into this object end first, the settings window is
// deleted by hand because it is a raw pointer, and the fence manager goes last among the members
// reset here.
Application::~Application() {
    fileManagerChanges_.reset();
    iconCollector_.reset();  // a collection still asking the file manager ends before the store goes
    drawController_.reset();
    settingsCancellable_.reset();
    clickMonitor_.reset();
    hotKeys_.reset();
    // std::exchange clears the pointer before delete, so the window's destroyed handler finds
    // settingsWindow_ already null and leaves it.
    delete std::exchange(settingsWindow_, nullptr);
    aboutDialog_.reset();
    trayIcon_.reset();
    manager_.reset();  // the windows go before the store they show
}

// The order matters: seeding and storage recovery change the document before the manager builds
// windows from it, and the tray must exist before wireActions sets its callbacks. The real icons
// are hidden only after manager_ is set; from then on a file manager change re-applies the setting
// itself.
void Application::start() {
    keepIdleQuiet();
    seedFirstRunIfNeeded();
    store_->recoverStrandedStorage();
    store_->startWatchingAllPortals();
    manager_ = std::make_unique<FenceManager>(FenceWindowServices{store_, *services_.screens,
                                                                  *services_.windowSystem, *services_.prompts,
                                                                  *services_.fileActions, *this});
    createTrayIcon();
    wireActions();
    registerHotKeys();
    wireDesktopClickMonitor();
    hideRealDesktopIconsIfSet();
    observeScreenChanges();
}

void Application::beginDrawingFence() {
    drawController_->begin();
}
void Application::finishDrawingIfActive() {
    drawController_->cancelIfActive();
}

// The keys are registered once per run; a later change of the setting takes effect at the next launch.
void Application::registerHotKeys() {
    // Drawing a fence is Ctrl+Alt+N and showing or hiding fences is Ctrl+Alt+H; the clean-desktop
    // key comes from the settings.
    constexpr KeyCombination drawFenceKey{keysyms::n, KeyModifiers::control | KeyModifiers::alt};
    constexpr KeyCombination toggleFencesKey{keysyms::h, KeyModifiers::control | KeyModifiers::alt};
    hotKeys_->registerSlot(HotKeyManager::Slot::cleanDesktop, store_->document().settings.hotKey,
                           [this] { toggleCleanDesktop(); });
    hotKeys_->registerSlot(HotKeyManager::Slot::drawFence, drawFenceKey, [this] { beginDrawingFence(); });
    hotKeys_->registerSlot(HotKeyManager::Slot::toggleFences, toggleFencesKey, [this] {
        if (manager_) manager_->toggleHidden();
    });
}

// The monitor follows the setting: on starts it, off stops it at once.
void Application::wireDesktopClickMonitor() {
    clickMonitor_->onCleanToggle = [this] { toggleCleanDesktop(); };
    // The setting at launch decides the first start. The lambda captures it by value and, being
    // mutable, updates its own copy, so only a real change of this setting starts or stops the
    // monitor.
    bool wanted = store_->document().settings.doubleClickToggle;
    if (wanted) clickMonitor_->start();
    settingsCancellable_ =
        store_->observeDocumentChanges([this, wanted](const DocumentChange& change) mutable {
            // Changes that do not touch the settings are ignored.
            if (!change.settings) return;
            const bool now = store_->document().settings.doubleClickToggle;
            if (now == wanted) return;
            wanted = now;
            if (now)
                clickMonitor_->start();
            else
                clickMonitor_->stop();
        });
}

void Application::createTrayIcon() {
    trayIcon_ = std::make_unique<TrayIcon>(store_, *services_.desktopIcons);
}

// The application outlives the menu it owns, so the callbacks may hold it directly.
void Application::wireActions() {
    TrayIcon& bar = *trayIcon_;
    // The menu is refreshed each time just before it opens.
    bar.onMenuWillOpen = [this] { trayIcon_->refreshMenu(); };
    bar.onNewFence = [this] { createCollectionFence(newFenceTitle()); };
    bar.onDrawFence = [this] { beginDrawingFence(); };
    bar.onNewPortalFence = [this] { createPortalFenceFlow(); };
    bar.onToggleClean = [this] { toggleCleanDesktop(); };
    bar.onToggleFences = [this] { manager_->toggleHidden(); };
    bar.onToggleDesktopIcons = [this] { toggleRealDesktopIcons(); };
    bar.onOpenSettings = [this] { openSettings(); };
    bar.onAbout = [this] { showAbout(); };
    // A finished drawing becomes a fence of exactly the drawn frame.
    drawController_->onDraw = [this](const Rect& frame) { createFence(frame); };
}

void Application::showAbout() {
    // The about dialog is made once and kept; later requests present the same one.
    if (!aboutDialog_) aboutDialog_ = std::make_unique<AboutDialog>(store_->fileURL());
    aboutDialog_->present();
}

// One settings window at a time: asking again brings it forward; once closed it is gone, and the
// next request builds a fresh one.
void Application::openSettings() {
    if (!settingsWindow_) {
        // A parentless top-level window that is deleted on close; the settings view sits in a
        // scroll area so every control stays reachable on a short screen.
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QCoreApplication::translate("Application", "Zandle Settings"));
        auto* scroll = new QScrollArea(window);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* view = new SettingsWindow(store_, *services_.desktopIcons, *services_.autostart,
                                        *services_.fileActions, services_.pointerMonitor->isAvailable());
        scroll->setWidget(view);
        auto* column = new QVBoxLayout(window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(scroll);
        view->focusFirstControl();
        window->setMinimumSize(settingsMinimumSize);
        window->resize(settingsSize);
        // With a primary screen whose available area centres at (960, 540), the top-left goes to
        // (680, 190), half of 560×700 back; with no primary screen the window keeps its default
        // place.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() -
                         QPoint(settingsSize.width() / 2, settingsSize.height() / 2));
        // The pointer is cleared only if it still names this window, so a newer window stays
        // remembered.
        QObject::connect(window, &QObject::destroyed, [this, window] {
            if (settingsWindow_ == window) settingsWindow_ = nullptr;
        });
        settingsWindow_ = window;
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

// Without a tray the menu is reached from every fence's menu.
QMenu* Application::menuWithoutTray() {
    // Null before the tray icon exists, or when a system tray shows it.
    if (!trayIcon_ || trayIcon_->hasTray()) return nullptr;
    return trayIcon_->menu();
}

void Application::hideRealDesktopIconsIfSet() {
    // It only hides; with the setting off, the file manager's icons are left as they are.
    if (store_->document().settings.hideRealDesktopIcons) services_.desktopIcons->setDesktopIconsHidden(true);
}

void Application::desktopFileManagerChanged() {
    if (manager_) hideRealDesktopIconsIfSet();  // before launch has finished, launch does it
}

void Application::observeScreenChanges() {
    // On any screen change every fence is clamped back onto the screens, once the manager exists.
    screenObserver_ = services_.screens->observeChanges([this] {
        if (manager_) manager_->clampAllToScreens();
    });
}

void Application::shutdown() {
    // The real icons are shown again at quit when the setting hid them, so they do not stay hidden
    // after the program ends.
    if (store_->document().settings.hideRealDesktopIcons)
        services_.desktopIcons->setDesktopIconsHidden(false);
    store_->saveNow();
    store_->waitForSaves();  // the process ends after this: the last save must be on the disk
}

Fence Application::newFence(const std::string& title, const Rect& frame) const {
    Fence fence;
    // Each fence gets a fresh random id.
    fence.id = Uuid::random();
    fence.title = title;
    fence.frame = StoredRect(frame);
    return fence;  // the remaining fields keep the record's defaults
}

void Application::seedFirstRunIfNeeded() {
    // Runs once: the flag is set and saved below, so later launches return here.
    if (store_->document().settings.hasCompletedFirstRun) return;
    const Path desktop = services_.folders.desktop;
    // The Desktop fence is placed by GridLayout in the main visible frame, or in the fixed
    // 1440×900 frame when none is reported.
    const Rect screen = services_.screens->mainVisibleFrame().value_or(noScreenFrame);
    Fence fence = newFence(text(QT_TRANSLATE_NOOP("Application", "Desktop")),
                           GridLayout::nextFrame({}, screen, firstRunSize));
    fence.tint = FenceTint::blue;
    // makePortal uses the id that addFence returns.
    const Fence added = store_->addFence(fence);
    store_->makePortal(added.id, desktop);
    store_->updateSettings([](AppSettings& s) { s.hasCompletedFirstRun = true; });
    // Saved at once so the first-run fence and the flag are on disk.
    store_->saveNow();
}

Fence Application::createCollectionFence(const std::string& title) {
    // Before start() there is no manager, so the grid places the fence in the fixed 1440×900
    // frame.
    const Rect frame = manager_ ? manager_->nextNewFenceFrame(newFenceSize)
                                : GridLayout::nextFrame({}, noScreenFrame, newFenceSize);
    const Fence fence = store_->addFence(newFence(title, frame));
    if (manager_) manager_->bringToFront(fence.id);
    return fence;
}

void Application::createFence(const Rect& frame) {
    const Fence fence = store_->addFence(newFence(newFenceTitle(), frame));
    // Drawing a fence leaves the clean desktop; the file manager's icons stay as they are.
    store_->updateSettings([](AppSettings& s) {
        s.fencesHidden = false;
        s.cleanModeActive = false;
    });
    if (manager_) manager_->bringToFront(fence.id);
    collectDesktopIcons(frame, fence.id);
}

// The icon places are measured from the top-left of the main display, the rectangle from its
// bottom-left: its height turns one into the other.
void Application::collectDesktopIcons(const Rect& rect, const Uuid& fenceID) {
    const bool anyScreen = !services_.screens->fullFrames().empty();
    // With no screen at all, the height passed is 0.
    const double mainHeight = anyScreen ? services_.screens->primaryQtGeometry().height : 0;
    iconCollector_->collect(rect, mainHeight, store_, fenceID);
}

void Application::createPortalFenceFlow() {
    const auto folder = services_.prompts->chooseFolder(
        text(QT_TRANSLATE_NOOP("Application", "Create Portal")),
        text(QT_TRANSLATE_NOOP("Application", "Choose a folder for the fence to mirror live")), std::nullopt);
    // A cancelled chooser, or a missing manager, makes nothing.
    if (!folder || !manager_) return;
    // A path ending in a separator has no filename, so its parent names the fence: /home/u/Photos/
    // gives the title Photos. The portal itself still uses the chosen path.
    const Path path = folder->has_filename() ? *folder : folder->parent_path();
    const Fence fence =
        store_->addFence(newFence(path.filename().string(), manager_->nextNewFenceFrame(newFenceSize)));
    store_->makePortal(fence.id, *folder);
    manager_->bringToFront(fence.id);
}

void Application::makePortal(const Uuid& fenceID) {
    // Changing a portal's folder starts where the portal is now: the new folder is usually near.
    std::optional<Path> current;
    // Only a fence whose source is a folder gives a starting folder; for a collection, current
    // stays empty.
    if (const std::optional<Fence> fence = store_->fence(fenceID); fence && fence->source.isFolder())
        current = BookmarkResolver::resolve(fence->source.folderRef()->bookmark);
    const auto folder = services_.prompts->chooseFolder(
        text(QT_TRANSLATE_NOOP("Application", "Use This Folder")), "", current);
    // Nothing changes when the chooser is cancelled.
    if (folder) store_->makePortal(fenceID, *folder);
}

void Application::toggleCleanDesktop() {
    // An unfinished drawing is cancelled before the mode flips.
    finishDrawingIfActive();
    store_->toggleCleanDesktop();
    // The real icons follow the hide setting as it stands after the toggle.
    services_.desktopIcons->setDesktopIconsHidden(store_->document().settings.hideRealDesktopIcons);
}

void Application::toggleRealDesktopIcons() {
    // The new state is the opposite of what the desktop shows now, not of the stored setting.
    // Clean mode and its record of having hidden the icons are cleared along with it.
    const bool hide = !services_.desktopIcons->areDesktopIconsHidden();
    services_.desktopIcons->setDesktopIconsHidden(hide);
    store_->updateSettings([hide](AppSettings& s) {
        s.hideRealDesktopIcons = hide;
        s.cleanModeActive = false;
        s.realIconsHiddenByClean = false;
    });
}

}  // namespace zandle
