#include "Platform/Thumbnails/FreedesktopThumbnailService.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Platform/Thumbnails/PngText.h"
#include "Platform/Thumbnails/QtImage.h"
#include "ZandleCore/Files/FileUrl.h"

namespace zandle {

namespace {

struct Flavour {
    const char* folder;
    int edge;
};
constexpr Flavour flavours[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// The cache's file name for the file at `uri`, the same in every program.
std::string cacheName(const std::string& uri) {
    const QByteArray md5 =
        QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex();
    return md5.toStdString() + ".png";
}

// The size a thumbnail for an edge of `pixels` is written at: the smallest that is large enough.
const Flavour* flavourFor(int pixels) {
    for (const Flavour& flavour : flavours) {
        if (flavour.edge >= pixels) return &flavour;
    }
    return nullptr;
}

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

std::optional<QImage> readCached(const Path& path, const std::string& uri, const struct stat& file, int pixels,
                                 double scale) {
    QImageReader reader(QString::fromStdString(path.string()), "png");
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (!FreedesktopThumbnailService::isFresh(textOf(image, "Thumb::URI"), textOf(image, "Thumb::MTime"),
                                              textOf(image, "Thumb::Size"), uri, file.st_mtime, file.st_size))
        return std::nullopt;
    return fitted(std::move(image), pixels, scale);
}

// Decodes the image to fit a square of `pixels`: JPEG scales while decoding.
std::optional<QImage> decodeScaled(const Path& path, int pixels) {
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
    if (image.width() > pixels || image.height() > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Creates the missing folders of `folder`, private to the user as thumbnails show file contents.
bool makePrivateFolders(const Path& folder) {
    Path prefix;
    for (const Path& part : folder) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Writes `image` with its tags to `target` so that no other reader ever sees a partial file: a
// private temporary file in the same folder, renamed over the target once complete.
bool writeAtomically(const QImage& image, const Path& target, const std::string& uri,
                     const struct stat& file) {
    // The same pixels without the source's own texts, which Qt would write out beside our tags.
    QImage pixels(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    pixels.setColorTable(image.colorTable());
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(pixels)) return false;
    }
    const QByteArray png =
        withTextChunks(encoded, {{"Thumb::URI", uri},
                                 {"Thumb::MTime", std::to_string(static_cast<long long>(file.st_mtime))},
                                 {"Thumb::Size", std::to_string(static_cast<long long>(file.st_size))},
                                 {"Software", "Zandle"}});
    if (png.isEmpty()) return false;

    auto makeTemporary = [&](std::string& name) {
        name = target.string() + ".XXXXXX";
        return ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
    };
    std::string temporary;
    int fd = makeTemporary(temporary);
    if (fd < 0 && errno == ENOENT && makePrivateFolders(target.parent_path())) fd = makeTemporary(temporary);
    if (fd < 0) return false;

    qsizetype done = 0;
    while (done < png.size()) {
        const ssize_t n = ::write(fd, png.constData() + done, static_cast<std::size_t>(png.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    const bool written = ::close(fd) == 0 && done == png.size();
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

// Whether `path` is `root` or lies below it, by their components.
bool isWithin(const Path& path, const Path& root) {
    auto [rootEnd, pathEnd] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

}  // namespace

FreedesktopThumbnailService::FreedesktopThumbnailService(Path cacheHome) : cacheHome_(std::move(cacheHome)) {}

Path FreedesktopThumbnailService::defaultCacheHome() {
    const char* configured = std::getenv("XDG_CACHE_HOME");
    if (configured && configured[0] == '/') return configured;
    const char* home = std::getenv("HOME");
    return Path(home ? home : "/") / ".cache";
}

std::vector<Path> FreedesktopThumbnailService::cacheCandidates(const std::string& uri, int pixels) const {
    const std::string name = cacheName(uri);
    std::vector<Path> candidates;
    for (const Flavour& flavour : flavours) {
        if (flavour.edge >= pixels || &flavour == &flavours[std::size(flavours) - 1])
            candidates.push_back(cacheHome_ / "thumbnails" / flavour.folder / name);
    }
    return candidates;
}

std::optional<Path> FreedesktopThumbnailService::cacheTarget(const std::string& uri, int pixels) const {
    const Flavour* flavour = flavourFor(pixels);
    if (!flavour) return std::nullopt;
    return cacheHome_ / "thumbnails" / flavour->folder / cacheName(uri);
}

bool FreedesktopThumbnailService::isFresh(const std::optional<std::string>& thumbUri,
                                          const std::optional<std::string>& thumbMTime,
                                          const std::optional<std::string>& thumbSize, const std::string& uri,
                                          std::time_t mtime, off_t fileSize) {
    if (!thumbMTime || (thumbUri && *thumbUri != uri)) return false;
    // The time has whole seconds only: a file rewritten within the second it was thumbnailed is told
    // apart by its size.
    if (thumbSize && *thumbSize != std::to_string(static_cast<long long>(fileSize))) return false;
    return *thumbMTime == std::to_string(static_cast<long long>(mtime));
}

bool FreedesktopThumbnailService::isInsideCache(const Path& file) const {
    const Path root = cacheHome_ / "thumbnails";
    if (isWithin(file.lexically_normal(), root.lexically_normal())) return true;
    std::error_code error;
    const Path realRoot = std::filesystem::weakly_canonical(root, error);
    if (error) return false;
    const Path realFile = std::filesystem::weakly_canonical(file, error);
    return !error && isWithin(realFile, realRoot);
}

ImagePtr FreedesktopThumbnailService::thumbnail(const Path& url, Size size, double scale) {
    struct stat info {};
    if (stat(url.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const int pixels = std::max(1, static_cast<int>(std::ceil(std::max(size.width, size.height) * scale)));
    const std::string uri = fileUrlFromPath(url);
    for (const Path& candidate : cacheCandidates(uri, pixels)) {
        if (auto image = readCached(candidate, uri, info, pixels, scale))
            return std::make_shared<QtImage>(std::move(*image));
    }
    // Decoded at the cache's size, so that the written thumbnail serves every program.
    const Flavour* flavour = flavourFor(pixels);
    std::optional<QImage> image = decodeScaled(url, flavour ? flavour->edge : pixels);
    if (!image) return nullptr;
    // Never thumbnails of thumbnails. A failed write only costs a decode later.
    if (flavour && !isInsideCache(url)) writeAtomically(*image, *cacheTarget(uri, pixels), uri, info);
    return std::make_shared<QtImage>(fitted(std::move(*image), pixels, scale));
}

}  // namespace zandle
