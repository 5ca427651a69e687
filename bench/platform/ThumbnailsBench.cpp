// Thumbnails of a 12-megapixel JPEG at 128 pixels: through the platform thumbnail service against a
// bare scaled decode of the same file (goal: at most 1.1 times as long), and a thumbnail cache hit
// (goal: at most 1 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <filesystem>

#include "Platform/Thumbnails/FreedesktopThumbnailService.h"
#include "Platform/Thumbnails/QtImage.h"

namespace {

using zandle::FreedesktopThumbnailService;
using zandle::Url;

// A photo-like 4000 x 3000 JPEG (gradients, shapes and grain, so it does not compress to nothing),
// an empty thumbnail cache and one holding a fresh thumbnail of it.
struct Fixture {
    Url folder;
    Url photo;
    Url emptyCache;
    Url filledCache;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandle-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        photo = folder / "photo.jpg";
        emptyCache = folder / "empty-cache";
        filledCache = folder / "filled-cache";

        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(1, QColor(230, 170, 60));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(Qt::white, 25));
        for (int i = 0; i < 40; ++i) painter.drawEllipse(i * 90, i * 60, 900, 600);
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = static_cast<int>((x * 7919u + y * 104729u) * 2654435761u >> 28) - 8;
                const QRgb p = line[x];
                line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                               std::clamp(qBlue(p) + grain, 0, 255));
            }
        }
        image.save(QString::fromStdString(photo.string()), "jpg", 90);

        struct stat info {};
        stat(photo.c_str(), &info);
        const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(photo.string())).toEncoded();
        const Url thumbnails = filledCache / "thumbnails" / "normal";
        std::filesystem::create_directories(thumbnails);
        QImage thumbnail = image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        thumbnail.setText("Thumb::URI", QString::fromUtf8(uri));
        thumbnail.setText("Thumb::MTime", QString::number(info.st_mtime));
        const QString name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
        thumbnail.save(QString::fromStdString((thumbnails / name.toStdString()).string()), "png");
    }
    ~Fixture() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void ThumbnailThroughService(benchmark::State& state) {
    FreedesktopThumbnailService service(fixture().emptyCache);
    for (auto _ : state) {
        zandle::ImagePtr image = service.thumbnail(fixture().photo, {64, 64}, 2);
        if (!image) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(ThumbnailThroughService)->Unit(benchmark::kMillisecond);

void BareScaledDecode(benchmark::State& state) {
    const QString path = QString::fromStdString(fixture().photo.string());
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setScaledSize(reader.size().scaled(128, 128, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BareScaledDecode)->Unit(benchmark::kMillisecond);

void ThumbnailCacheHit(benchmark::State& state) {
    FreedesktopThumbnailService service(fixture().filledCache);
    for (auto _ : state) {
        zandle::ImagePtr image = service.thumbnail(fixture().photo, {64, 64}, 2);
        if (!image) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(ThumbnailCacheHit)->Unit(benchmark::kMicrosecond);

}  // namespace
