#include "Zandle/Grid/ThumbnailRequests.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <set>

#include "Platform/Thumbnails/QtImage.h"
#include "Zandle/Widgets/ShadowedPainting.h"
#include "ZandleCore/Thumbnails/Thumbnailer.h"

namespace zandle {

struct ThumbnailRequests::State {
    Thumbnailer& thumbnailer;
    Deliver deliver;
    std::size_t limit;
    std::vector<Request> wanted;
    std::set<QString> inFlight;
};

ThumbnailRequests::ThumbnailRequests(Thumbnailer& thumbnailer, Deliver deliver, std::size_t inFlightLimit)
    : state_(std::make_shared<State>(State{thumbnailer, std::move(deliver), inFlightLimit, {}, {}})) {}

ThumbnailRequests::~ThumbnailRequests() = default;

void ThumbnailRequests::want(std::vector<Request> wanted) {
    state_->wanted = std::move(wanted);
    pump(state_);
}

std::size_t ThumbnailRequests::waiting() const {
    return state_->wanted.size();
}

std::size_t ThumbnailRequests::inFlight() const {
    return state_->inFlight.size();
}

void ThumbnailRequests::pump(const std::shared_ptr<State>& state) {
    auto next = state->wanted.begin();
    while (state->inFlight.size() < state->limit && next != state->wanted.end()) {
        const Request request = *next++;
        if (!state->inFlight.insert(request.key).second) continue;
        std::weak_ptr<State> weak = state;
        // The request keeps the thumbnailer alive until it has run.
        std::shared_ptr<Thumbnailer> thumbnailer = state->thumbnailer.shared_from_this();
        // The picture and its shadow are made off the main thread; only delivery happens there.
        QThreadPool::globalInstance()->start([weak, thumbnailer, request] {
            // The grid keeps the picture with its shadow; the plain one need not stay in memory too.
            const ImagePtr image = thumbnailer->imageBlocking(request.url, {request.size, request.size},
                                                              request.scale, Thumbnailer::Keeping::handOver);
            QImage picture = itemPicture(qImageOf(image), request.size, request.scale);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak, key = request.key, picture = std::move(picture)] {
                    const std::shared_ptr<State> alive = weak.lock();
                    if (!alive) return;  // the grid went away meanwhile
                    alive->inFlight.erase(key);
                    // A list of wanted pictures made while this one was on its way may still
                    // name it: it is here now, and asking again would make it a second time.
                    std::erase_if(alive->wanted, [&](const Request& r) { return r.key == key; });
                    alive->deliver(key, picture);
                    pump(alive);
                },
                Qt::QueuedConnection);
        });
    }
    state->wanted.erase(state->wanted.begin(), next);
}

QImage itemPicture(const QImage& thumbnail, double iconSize, double scale) {
    if (thumbnail.isNull()) return {};
    return withShadow(thumbnail, QSizeF(iconSize, iconSize), scale,
                      Shadow{QColor::fromRgbF(0, 0, 0, 0.25f), 2, {0, 1}});
}

}  // namespace zandle
