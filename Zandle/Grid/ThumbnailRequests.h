#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

class Thumbnailer;

// Asks the thumbnailer for the pictures of the cells on screen, a few at a time. Each new list of
// wanted pictures replaces the last, so cells that scrolled away before their turn are never asked
// for; pictures already on their way are delivered anyway (the cache keeps them).
class ThumbnailRequests {
public:
    struct Request {
        QString key;
        Path url;
        double size = 0;   // points, square
        double scale = 1;  // pixels per point of the screen the picture is shown on
    };
    using Deliver = std::function<void(const QString& key, const QImage& picture)>;

    ThumbnailRequests(Thumbnailer& thumbnailer, Deliver deliver, std::size_t inFlightLimit = 8);
    ~ThumbnailRequests();

    void want(std::vector<Request> wanted);
    std::size_t waiting() const;
    std::size_t inFlight() const;

private:
    struct State;
    static void pump(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

// The picture as a fence item shows it: stretched to S × S over its shadow.
QImage itemPicture(const QImage& thumbnail, double iconSize, double scale);

}  // namespace zandle
