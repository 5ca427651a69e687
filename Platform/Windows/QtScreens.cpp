#include "Platform/Windows/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "Platform/Windows/ScreenSpace.h"

namespace zandle {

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

Rect QtScreens::primaryQtGeometry() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? toRect(primary->geometry()) : Rect{};
}

std::vector<Rect> QtScreens::fullFrames() const {
    std::vector<Rect> frames;
    const Rect primary = primaryQtGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        frames.push_back(documentFromQt(toRect(screen->geometry()), primary));
    return frames;
}

std::optional<Rect> QtScreens::mainVisibleFrame() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    return documentFromQt(toRect(primary->availableGeometry()), primaryQtGeometry());
}

}  // namespace zandle
