// Thumbnails of a 12-megapixel JPEG at 128 pixels, interleaved in one loop: a cold look through the
// platform thumbnail service (nothing cached: scaled decode plus writing the thumbnail to the cache),
// a bare scaled decode of the same file, and a warm look (what the next start finds in the cache).
// Goals: cold at most 1.1 times the bare decode (counter "cold_ratio"); warm at most 1 ms. A cache hit
// of a thumbnail another program made is measured on its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <chrono>
#include <filesystem>

#include "Platform/Thumbnails/FreedesktopThumbnailService.h"
#include "Platform/Thumbnails/QtImage.h"

namespace {

using zandle::FreedesktopThumbnailService;
using zandle::Path;
using Clock = std::chrono::steady_clock;

constexpr double coldRatioGoal = 1.1;
constexpr double warmGoalMs = 1.0;

// A photo-like 4000 x 3000 JPEG (gradients, shapes and grain, so it does not compress to nothing),
// an empty thumbnail cache and one holding a fresh thumbnail of it.
struct Fixture {
    Path folder;
    Path photo;
    Path emptyCache;
    Path filledCache;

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
        const Path thumbnails = filledCache / "thumbnails" / "normal";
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

QImage bareScaledDecode(const Path& photo) {
    QImageReader reader(QString::fromStdString(photo.string()));
    reader.setScaledSize(reader.size().scaled(128, 128, Qt::KeepAspectRatio));
    return reader.read();
}

void ColdWarmAndBareDecode(benchmark::State& state) {
    const Path& photo = fixture().photo;
    const Path cache = fixture().emptyCache;
    FreedesktopThumbnailService service(cache);
    double coldSeconds = 0, bareSeconds = 0, warmSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        std::filesystem::remove_all(cache, error);  // every round starts cold
        state.ResumeTiming();

        const auto a = Clock::now();
        zandle::ImagePtr cold = service.thumbnail(photo, {64, 64}, 2);
        const auto b = Clock::now();
        QImage bare = bareScaledDecode(photo);
        const auto c = Clock::now();
        zandle::ImagePtr warm = FreedesktopThumbnailService(cache).thumbnail(photo, {64, 64}, 2);
        const auto d = Clock::now();
        if (!cold || !warm || bare.isNull()) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(cold);
        benchmark::DoNotOptimize(bare);
        benchmark::DoNotOptimize(warm);
        coldSeconds += std::chrono::duration<double>(b - a).count();
        bareSeconds += std::chrono::duration<double>(c - b).count();
        warmSeconds += std::chrono::duration<double>(d - c).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cold_ms"] = coldSeconds / n * 1e3;
    state.counters["bare_decode_ms"] = bareSeconds / n * 1e3;
    state.counters["warm_ms"] = warmSeconds / n * 1e3;
    state.counters["cold_ratio"] = coldSeconds / bareSeconds;
    state.counters["warm_ratio"] = warmSeconds / bareSeconds;
    const bool met = coldSeconds / bareSeconds <= coldRatioGoal && warmSeconds / n * 1e3 <= warmGoalMs;
    state.SetLabel(met ? "within the goals" : "OVER a goal");
}
BENCHMARK(ColdWarmAndBareDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
