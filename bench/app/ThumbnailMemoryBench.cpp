// Peak memory of 20 fences × 50 pictures with their thumbnails, against a bare Qt program that
// shows the same pictures scaled to the same size in 20 windows of the same size. Each run starts
// a fresh process (this binary in one of its child modes); the runs alternate (bare, Zandle, …).
// A child reports its peak RSS once every picture is on screen: Zandle when every cell of every
// fence holds its thumbnail and has been painted with it, the bare program when its windows have
// painted the pictures it decoded (each straight to the shown size, as a careful program would).
// Zandle's freedesktop thumbnail cache is filled by a first run that is not counted, so the runs
// measured read thumbnails as a user's every start does. Medians and their ratio are reported
// (goal: Zandle ≤ 1.5× the bare program). Needs an X display with a compositor: run
// bench/app/thumbnail-memory.sh.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Zandle/Application.h"
#include "Zandle/Grid/FenceGridView.h"
#include "Zandle/Grid/FenceItemModel.h"
#include "Zandle/QtTranslations.h"
#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Layout/GridLayout.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/SystemFolders.h"
#include "bench/app/BareGlass.h"
#include "bench/app/ChildRun.h"

namespace {

namespace fs = std::filesystem;

std::string selfPath;
constexpr int fenceCount = 20;
constexpr int picturesPerFence = 50;
constexpr int columns = 10;
constexpr double iconSize = 64;  // the default
constexpr double rssGoal = 1.5;

// Fence `i`'s window (Qt coordinates): 4 across, 5 down, each big enough to show all its cells.
QRect windowGeometry(int i) {
    const zandle::Size cell = zandle::GridLayout::cellSize(iconSize);
    const int width = int(2 * 10 + columns * cell.width + (columns - 1) * 4) + 16;
    const int rows = (picturesPerFence + columns - 1) / columns;
    const int height = 30 + int(2 * 10 + rows * cell.height + (rows - 1) * 4) + 16;
    return {10 + (i % 4) * (width + 10), 10 + (i / 4) * (height + 10), width, height};
}

long peakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// ZANDLE_BENCH_LINGER_MS keeps the windows up that long after the report, to take a screenshot.
void report() {
    std::printf("shown %ld\n", peakRssKiB());
    std::fflush(stdout);
    const char* linger = std::getenv("ZANDLE_BENCH_LINGER_MS");
    QTimer::singleShot(linger ? std::atoi(linger) : 0, [] { QCoreApplication::quit(); });
}

fs::path pictureFolder(const fs::path& home, int fence) {
    return home / "Pictures" / ("fence-" + std::to_string(fence));
}

fs::path picturePath(const fs::path& home, int fence, int picture) {
    return pictureFolder(home, fence) / ("photo-" + std::to_string(picture) + ".jpg");
}

// ---- the bare program ----

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(std::vector<QPixmap> pictures)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), pictures_(std::move(pictures)) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        zandle::bench::paintBareGlass(p, rect());
        const zandle::Size cell = zandle::GridLayout::cellSize(iconSize);
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            const int x = 18 + int(i % columns) * int(cell.width + 4) + int(cell.width - iconSize) / 2;
            const int y = 48 + int(i / columns) * int(cell.height + 4);
            p.drawPixmap(x, y, pictures_[i]);
            p.drawText(QRect(x - 11, y + int(iconSize) + 2, int(cell.width), 30),
                       Qt::AlignHCenter | Qt::TextWordWrap, QStringLiteral("photo-%1.jpg").arg(i));
        }
        painted = true;
    }

private:
    std::vector<QPixmap> pictures_;
};

int runBare(int argc, char** argv, const fs::path& home) {
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<PictureWindow>> windows;
    for (int f = 0; f < fenceCount; ++f) {
        std::vector<QPixmap> pictures;
        for (int i = 0; i < picturesPerFence; ++i) {
            QImageReader reader(QString::fromStdString(picturePath(home, f, i).string()));
            reader.setAutoTransform(true);
            reader.setScaledSize(reader.size().scaled(int(iconSize), int(iconSize), Qt::KeepAspectRatio));
            pictures.push_back(QPixmap::fromImage(reader.read()));
        }
        windows.push_back(std::make_unique<PictureWindow>(std::move(pictures)));
        windows.back()->setGeometry(windowGeometry(f));
        windows.back()->show();
    }
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!std::all_of(windows.begin(), windows.end(), [](const auto& w) { return w->painted; })) return;
        check.stop();
        report();
    });
    check.start(50);
    return app.exec();
}

// ---- Zandle ----

// Every cell of every grid holds its thumbnail, and has been painted since.
bool everyPictureShown() {
    int grids = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* grid = dynamic_cast<zandle::FenceGridView*>(widget);
        if (!grid) continue;
        ++grids;
        const zandle::FenceItemModel& model = grid->itemModel();
        if (model.rowCount() != picturesPerFence) return false;
        for (int row = 0; row < model.rowCount(); ++row)
            if (!model.hasThumbnail(row) ||
                model.data(model.index(row), zandle::FenceItemModel::ThumbnailRole).isNull())
                return false;
    }
    return grids == fenceCount;
}

int runZandle(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandle"));
    zandle::installQtTranslations(app);
    app.setQuitOnLastWindowClosed(false);
    auto folders = zandle::SystemFolders::fromEnvironment();
    if (!folders) return 2;
    zandle::Application application(zandle::makeAppServices(*folders));
    QTimer::singleShot(0, [&] { application.start(); });
    // A bench harness may look now and then: the product itself never polls.
    QTimer check;
    int seen = 0;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!everyPictureShown()) return;
        // One more round of painting after the last picture arrived.
        if (++seen < 2) return;
        check.stop();
        report();
    });
    check.start(100);
    return app.exec();
}

// ---- the parent ----

void makePictures(const fs::path& home) {
    QRandomGenerator random(8);
    for (int f = 0; f < fenceCount; ++f) {
        fs::create_directories(pictureFolder(home, f));
        for (int i = 0; i < picturesPerFence; ++i) {
            QImage photo(1024, 768, QImage::Format_RGB32);
            QPainter p(&photo);
            QLinearGradient sky(0, 0, 0, 768);
            sky.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 230));
            sky.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 200, 90));
            p.fillRect(photo.rect(), sky);
            for (int shape = 0; shape < 12; ++shape) {
                p.setBrush(QColor::fromHsv(int(random.bounded(360)), 180, 200, 180));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPoint(int(random.bounded(1024)), int(random.bounded(768))),
                              40 + int(random.bounded(160)), 30 + int(random.bounded(120)));
            }
            p.end();
            QImageWriter writer(QString::fromStdString(picturePath(home, f, i).string()), "jpeg");
            writer.setQuality(85);
            writer.write(photo);
        }
    }
}

// A home with 20 collection fences of 50 pictures each, left where they are.
void makeDocument(const fs::path& home) {
    fs::create_directories(home / "Desktop");
    fs::create_directories(home / ".local/share/Zandle");
    zandle::FenceDocument document;
    document.settings.hasCompletedFirstRun = true;
    for (int f = 0; f < fenceCount; ++f) {
        const QRect qt = windowGeometry(f);
        zandle::Fence fence;
        fence.id = zandle::Uuid::random();
        fence.title = "Photos " + std::to_string(f + 1);
        const int screenHeight = windowGeometry(fenceCount - 1).bottom() + 11;
        fence.frame =
            zandle::StoredRect(qt.x(), screenHeight - qt.y() - qt.height(), qt.width(), qt.height());
        fence.zIndex = f;
        std::vector<zandle::FenceItem> items;
        for (int i = 0; i < picturesPerFence; ++i) {
            zandle::FenceItem item;
            item.id = zandle::Uuid::random();
            item.bookmark = *zandle::BookmarkResolver::makeBookmark(picturePath(home, f, i));
            item.fallbackName = picturePath(home, f, i).filename().string();
            items.push_back(std::move(item));
        }
        fence.source = zandle::FenceSource::items(std::move(items));
        document.fences.push_back(std::move(fence));
    }
    std::ofstream(home / ".local/share/Zandle/fences.json") << *zandle::encodeDocument(document);
}

long spawnChild(const char* mode, const fs::path& home) {
    const zandle::bench::ChildReport child = zandle::bench::runChild(selfPath, {mode, home.string()}, home);
    long rss = 0;
    if (!child.ran || !child.endedCleanly || std::sscanf(child.firstOutput.c_str(), "shown %ld", &rss) != 1)
        return 0;
    return rss;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_PeakRssWithThumbnails(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display with a compositor (bench/app/thumbnail-memory.sh)");
        return;
    }
    char pattern[] = "/tmp/zandle-thumbs-XXXXXX";
    const fs::path home = ::mkdtemp(pattern);
    makePictures(home);
    makeDocument(home);
    if (spawnChild("--zandle", home) == 0) {  // fills the thumbnail cache; not counted
        state.SkipWithError("Zandle did not report its pictures shown");
        fs::remove_all(home);
        return;
    }
    std::vector<double> bare, zandle;
    for (auto _ : state) {
        const long b = spawnChild("--bare", home);
        const long z = spawnChild("--zandle", home);
        if (b == 0 || z == 0) {
            state.SkipWithError("a child did not report its pictures shown");
            break;
        }
        bare.push_back(double(b) / 1024);
        zandle.push_back(double(z) / 1024);
    }
    fs::remove_all(home);
    if (bare.empty()) return;
    state.counters["bare_rss_MiB"] = median(bare);
    state.counters["zandle_rss_MiB"] = median(zandle);
    state.counters["rss_ratio"] = median(zandle) / median(bare);
    state.SetLabel(median(zandle) <= rssGoal * median(bare) ? "goal met" : "goal NOT met");
}
BENCHMARK(BM_PeakRssWithThumbnails)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    selfPath = fs::canonical("/proc/self/exe").string();
    if (argc > 2 && std::string(argv[1]) == "--bare") return runBare(argc, argv, argv[2]);
    if (argc > 2 && std::string(argv[1]) == "--zandle") return runZandle(argc, argv);
    // The parent needs no display of its own: the offscreen platform serves the pictures' encoder.
    std::vector<char*> args(argv, argv + argc);
    char platform[] = "-platform", offscreen[] = "offscreen";
    args.insert(args.begin() + 1, {platform, offscreen});
    int count = int(args.size());
    QApplication app(count, args.data());
    if (argc > 2 && std::string(argv[1]) == "--prepare") {  // a home to look at: bench_… --zandle <home>
        makePictures(argv[2]);
        makeDocument(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
