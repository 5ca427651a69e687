#include "Platform/Windows/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "Platform/Windows/ScreenSpace.h"

namespace zandle {
namespace {

constexpr Rect standInScreen{0, 0, 1440, 900};

}  // namespace

bool isUsableScreen(const Rect& qtGeometry) {
    return qtGeometry.width > 0 && qtGeometry.height > 0;
}

Rect conversionReference(const std::optional<Rect>& primaryQtGeometry) {
    return primaryQtGeometry && isUsableScreen(*primaryQtGeometry) ? *primaryQtGeometry : standInScreen;
}

QtScreens::QtScreens() : context_(std::make_unique<QObject>()) {
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, context_.get(), [this] {
        watchAllScreens();
        scheduleNotify();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, context_.get(), [this] { scheduleNotify(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, context_.get(),
                     [this] { scheduleNotify(); });
    watchAllScreens();
}

QtScreens::~QtScreens() = default;

void QtScreens::watchAllScreens() {
    for (QScreen* screen : QGuiApplication::screens()) {
        QObject::disconnect(screen, nullptr, context_.get(), nullptr);
        QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { scheduleNotify(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, context_.get(),
                         [this] { scheduleNotify(); });
    }
}

// One reconfiguration sends several Qt signals; the observers want the settled result once.
void QtScreens::scheduleNotify() {
    if (notifyPending_) return;
    notifyPending_ = true;
    QTimer::singleShot(0, context_.get(), [this] {
        notifyPending_ = false;
        notifyChanged();
    });
}

std::optional<Rect> QtScreens::usablePrimary() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || !isUsableScreen(toRect(primary->geometry()))) return std::nullopt;
    return toRect(primary->geometry());
}

Rect QtScreens::primaryQtGeometry() const {
    return conversionReference(usablePrimary());
}

std::vector<Rect> QtScreens::fullFrames() const {
    std::vector<Rect> frames;
    const Rect reference = primaryQtGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const Rect geometry = toRect(screen->geometry());
        if (isUsableScreen(geometry)) frames.push_back(documentFromQt(geometry, reference));
    }
    return frames;
}

std::optional<Rect> QtScreens::mainVisibleFrame() const {
    if (!usablePrimary()) return std::nullopt;
    const QScreen* primary = QGuiApplication::primaryScreen();
    return documentFromQt(toRect(primary->availableGeometry()), primaryQtGeometry());
}

}  // namespace zandle
