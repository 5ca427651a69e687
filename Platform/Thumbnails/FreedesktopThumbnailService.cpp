#include "Platform/Thumbnails/FreedesktopThumbnailService.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QImageReader>
#include <cmath>
#include <cstdlib>

#include "Platform/Thumbnails/QtImage.h"
#include "ZandleCore/Desktop/FileUrl.h"

namespace zandle {

namespace {

struct Flavour {
    const char* folder;
    int edge;
};
constexpr Flavour flavours[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// Read from the decoded image: the reader's own text lookup splits keys at ":" and cannot find
// "Thumb::MTime".
std::optional<std::string> textOf(const QImage& image, const char* key) {
    const QString text = image.text(QString::fromLatin1(key));
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

// Fits `image` into a square of `pixels` (never enlarging) and marks it for `scale`.
QImage fitted(QImage image, int pixels, double scale) {
    if (image.width() > pixels || image.height() > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(scale);
    return image;
}

std::optional<QImage> readCached(const Url& path, const std::string& uri, std::time_t mtime, int pixels,
                                 double scale) {
    QImageReader reader(QString::fromStdString(path.string()), "png");
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (!FreedesktopThumbnailService::isFresh(textOf(image, "Thumb::URI"), textOf(image, "Thumb::MTime"), uri,
                                              mtime))
        return std::nullopt;
    return fitted(std::move(image), pixels, scale);
}

// Decodes the image at the size it will be shown at: JPEG scales while decoding.
std::optional<QImage> decodeScaled(const Url& path, int pixels, double scale) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    QSize full = reader.size();
    if (full.isValid() && (full.width() > pixels || full.height() > pixels)) {
        // The box is applied before rotation: a sideways photo swaps it.
        const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize box = sideways ? QSize(pixels, pixels).transposed() : QSize(pixels, pixels);
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return fitted(std::move(image), pixels, scale);
}

}  // namespace

FreedesktopThumbnailService::FreedesktopThumbnailService(Url cacheHome) : cacheHome_(std::move(cacheHome)) {}

Url FreedesktopThumbnailService::defaultCacheHome() {
    const char* configured = std::getenv("XDG_CACHE_HOME");
    if (configured && configured[0] == '/') return configured;
    const char* home = std::getenv("HOME");
    return Url(home ? home : "/") / ".cache";
}

std::vector<Url> FreedesktopThumbnailService::cacheCandidates(const std::string& uri, int pixels) const {
    const QByteArray md5 =
        QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex();
    const std::string name = md5.toStdString() + ".png";
    std::vector<Url> candidates;
    for (const Flavour& flavour : flavours) {
        if (flavour.edge >= pixels || &flavour == &flavours[std::size(flavours) - 1])
            candidates.push_back(cacheHome_ / "thumbnails" / flavour.folder / name);
    }
    return candidates;
}

bool FreedesktopThumbnailService::isFresh(const std::optional<std::string>& thumbUri,
                                          const std::optional<std::string>& thumbMTime,
                                          const std::string& uri, std::time_t mtime) {
    if (!thumbMTime || (thumbUri && *thumbUri != uri)) return false;
    return *thumbMTime == std::to_string(static_cast<long long>(mtime));
}

ImagePtr FreedesktopThumbnailService::thumbnail(const Url& url, Size size, double scale) {
    struct stat info {};
    if (stat(url.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const int pixels = std::max(1, static_cast<int>(std::ceil(std::max(size.width, size.height) * scale)));
    const std::string uri = fileUrlFromPath(url);
    for (const Url& candidate : cacheCandidates(uri, pixels)) {
        if (auto image = readCached(candidate, uri, info.st_mtime, pixels, scale))
            return std::make_shared<QtImage>(std::move(*image));
    }
    if (auto image = decodeScaled(url, pixels, scale)) return std::make_shared<QtImage>(std::move(*image));
    return nullptr;
}

}  // namespace zandle
