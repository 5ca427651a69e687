// A folder portal of 10,000 files: the fence grid against a bare QListView in icon mode over a
// QStringListModel of the same names, in the same process, interleaved (Zandle, bare, Zandle, …).
// Measured for each: opening (view made, laid out and painted once) and one scroll step (one
// row further down, painted). The folder is listed once beforehand for both, so the figures are
// the views' own cost. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// `--write-pictures=DIR` instead writes what the grid paints in a few states (opened, an item
// selected and another hovered, scrolled, pictures arrived) as PNG files, so that a change meant
// to make painting cheaper can be checked to paint exactly the same pixels.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/Thumbnails/PlatformThumbnailer.h"
#include "Platform/FileActions/FileActions.h"
#include "Zandle/Grid/FenceGridView.h"
#include "Zandle/Grid/FenceItemModel.h"
#include "Zandle/Grid/ThumbnailRequests.h"
#include "ZandleCore/Store/FenceStore.h"
#include "ZandleCore/Thumbnails/Thumbnailer.h"

namespace {

using Clock = std::chrono::steady_clock;
// Files are named file00000 to file09999 by the five-digit pattern below, so they sort by name in
// creation order.
constexpr int fileCount = 10000;
// Both sides are resized to this before showing, so each lays out and paints the same area.
constexpr QSize viewSize(400, 300);

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Built once through a static in BM_PortalOf10000. The constructor first wipes anything left from
// an earlier run, then writes each file with its own index as content. Desktop is the desktop
// folder handed to the store. The destructor removes the whole tree.
struct Folder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "zandle-grid-bench";
    std::filesystem::path files = root / "Many";
    Folder() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(files);
        std::filesystem::create_directories(root / "Desktop");
        char name[32];
        for (int i = 0; i < fileCount; ++i) {
            // The 32-byte buffer holds the 13 characters of a name such as file09999.txt with room
            // to spare.
            std::snprintf(name, sizeof name, "file%05d.txt", i);
            std::ofstream(files / name) << i;
        }
    }
    ~Folder() { std::filesystem::remove_all(root); }
};

// What each side of the comparison opens: a view over the already listed folder.
struct Zandle {
    std::shared_ptr<zandle::FenceStore> store;
    zandle::Uuid fenceID;
    zandle::NoFileActions fileActions;

    // Runs once, through the static in the benchmark. The fence is created and turned into a
    // portal over the files here, so the store's listing stays outside every timed span.
    explicit Zandle(const Folder& folder) {
        store =
            zandle::FenceStore::create(std::make_shared<zandle::QtMainQueue>(),
                                       zandle::SystemFolders{folder.root / "data", folder.root / "Desktop"});
        zandle::Fence fence;
        fence.id = zandle::Uuid::random();
        fence.title = "Many";
        fence.frame = zandle::StoredRect(zandle::Rect{0, 0, 400, 330});
        fenceID = store->addFence(fence).id;
        store->makePortalBlocking(fenceID, folder.files);
    }
    // open() is const, but FenceGridView takes a non-const NoFileActions&, hence the const_cast.
    // The member outlives each view because the Zandle object is static.
    std::unique_ptr<QAbstractItemView> open() const {
        auto view = std::make_unique<zandle::FenceGridView>(fenceID, store,
                                                            const_cast<zandle::NoFileActions&>(fileActions));
        return view;
    }
};

// Lists only files, sorted by name, so the model holds the same 10,000 names the portal shows.
struct Bare {
    QStringListModel model;
    explicit Bare(const Folder& folder) {
        model.setStringList(
            QDir(QString::fromStdString(folder.files.string())).entryList(QDir::Files, QDir::Name));
    }
    std::unique_ptr<QAbstractItemView> open() {
        auto view = std::make_unique<QListView>();
        view->setViewMode(QListView::IconMode);
        // Fixed grid and uniform item sizes let QListView treat all items as the same size instead
        // of measuring each one.
        view->setUniformItemSizes(true);
        view->setGridSize(QSize(86, 102));
        view->setModel(&model);
        return view;
    }
};

// Order matters. Resize before show, so the first layout uses the final size. processEvents runs
// layouts the view defers. repaint() then paints synchronously, so the paint cost falls inside the
// caller's timing.
void showAndPaint(QAbstractItemView& view) {
    view.resize(viewSize);
    view.show();
    QCoreApplication::processEvents();  // layouts that wait for the event loop happen here
    view.viewport()->repaint();
}

// One row further down, painted.
void scrollStep(QAbstractItemView& view) {
    QScrollBar& bar = *view.verticalScrollBar();
    // Moves by three single steps and repaints at once, so the paint is counted in the timed step.
    bar.setValue(bar.value() + 3 * bar.singleStep());
    view.viewport()->repaint();
}

// Takes a copy so nth_element can reorder it. For an even count it returns the upper middle: 40
// samples give the element at index 20. An empty vector gives 0.
double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// Medians of each side: the machine is shared, and one slow turn says little about either.
void BM_PortalOf10000(benchmark::State& state) {
    // Statics, so the folder, store and model are built once and never timed.
    static Folder folder;
    static Zandle zandleSide(folder);
    static Bare bareSide(folder);
    std::vector<double> openZ, openB, scrollZ, scrollB;
    // Forty iterations give 40 open samples and 400 scroll samples per side. Each scroll step
    // alternates the two views, so drift on the machine hits both.
    for (auto _ : state) {
        auto start = Clock::now();
        auto grid = zandleSide.open();
        showAndPaint(*grid);
        openZ.push_back(millisecondsSince(start));

        start = Clock::now();
        auto list = bareSide.open();
        showAndPaint(*list);
        openB.push_back(millisecondsSince(start));

        for (int step = 0; step < 10; ++step) {
            start = Clock::now();
            scrollStep(*grid);
            scrollZ.push_back(millisecondsSince(start));
            start = Clock::now();
            scrollStep(*list);
            scrollB.push_back(millisecondsSince(start));
        }
        // Drains events queued during this iteration, so they are not handled inside the next
        // iteration's timings.
        QCoreApplication::processEvents();
    }
    const double oz = median(openZ), ob = median(openB), sz = median(scrollZ), sb = median(scrollB);
    state.counters["open_zandle_ms"] = oz;
    state.counters["open_bare_ms"] = ob;
    // Above 1 means the fence grid took longer than the bare list.
    state.counters["open_ratio"] = oz / ob;
    state.counters["scroll_zandle_ms"] = sz;
    state.counters["scroll_bare_ms"] = sb;
    state.counters["scroll_ratio"] = sz / sb;
}
BENCHMARK(BM_PortalOf10000)->Unit(benchmark::kMillisecond)->Iterations(40);

// ---- pictures of what the grid paints ----

bool runEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void sendMouse(QWidget& viewport, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // A press reports the button as held. A release or a move reports no buttons held. The global
    // position is the viewport point mapped to the screen.
    QMouseEvent event(type, QPointF(at), viewport.mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button,
                      Qt::NoModifier);
    QApplication::sendEvent(&viewport, &event);
}

// Repaints first, so the grab shows the current state. A failed save is reported and returns
// false. Callers combine results with &=, so later pictures are still written and the exit code
// turns 1.
bool writeGrid(zandle::FenceGridView& grid, const QString& file) {
    grid.viewport()->repaint();
    const QImage picture = grid.viewport()->grab().toImage();
    if (!picture.save(file)) {
        std::fprintf(stderr, "Zandle: could not write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// Every cell on screen has its picture, or none is coming.
bool picturesSettled(zandle::FenceGridView& grid) {
    grid.viewport()->repaint();
    // Not settled while any thumbnail request is in flight or waiting. After that, every index the
    // geometry places between the scroll value and the viewport's bottom must already have a
    // thumbnail.
    if (grid.thumbnailRequests().inFlight() != 0 || grid.thumbnailRequests().waiting() != 0) return false;
    const zandle::FenceGridGeometry g = grid.geometry();
    const int top = grid.verticalScrollBar()->value();
    const auto [first, last] = g.indicesBetween(top, top + grid.viewport()->height());
    for (std::size_t i = first; i < last; ++i)
        if (!grid.itemModel().hasThumbnail(int(i))) return false;
    return true;
}

int writePictures(const QString& directory) {
    // A fixed temporary root, wiped first, so earlier runs cannot change what is painted.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zandle-grid-pictures";
    std::filesystem::remove_all(root);
    const std::filesystem::path folder = root / "Mixed";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(root / "Desktop");
    // Redirects the XDG cache directory into the temporary tree, so anything cached there starts
    // empty and is deleted with the tree.
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    // The names cover text cases: short, long enough to wrap, CJK, no extension, several dots,
    // spaces and accented letters.
    const char* names[] = {"a.txt",
                           "notes.md",
                           "read me please, this name is long enough to wrap twice.txt",
                           "照片与文档.txt",
                           "Quarterly-Report-2026-final-final-v3.pdf",
                           "x",
                           "archive.tar.gz",
                           "一个很长很长很长很长很长很长很长的中文文件名.txt",
                           "space name.txt",
                           "Ünïcödé.txt"};
    int n = 0;
    for (const char* name : names) std::ofstream(folder / name) << n++;
    const QColor colours[] = {QColor(224, 32, 32), QColor(32, 192, 64), QColor(48, 160, 240),
                              QColor(250, 200, 40)};
    // Width cycles through 40, 60, 80 and 100 and height through 80, 70 and 60. For example, i = 5
    // gives a 60x60 image in the second colour, saved as photo105.png.
    for (int i = 0; i < 24; ++i) {
        QImage image(40 + 20 * (i % 4), 80 - 10 * (i % 3), QImage::Format_RGB32);
        image.fill(colours[i % 4]);
        image.save(QString::fromStdString((folder / ("photo" + std::to_string(100 + i) + ".png")).string()));
    }
    // Adds a subfolder among the files.
    std::filesystem::create_directories(folder / "Projects");

    // Configured before the store and grid exist, so the grid's picture requests run against this
    // thumbnailer.
    zandle::configurePlatformThumbnailer(std::make_shared<zandle::QtMainQueue>());
    auto store = zandle::FenceStore::create(std::make_shared<zandle::QtMainQueue>(),
                                            zandle::SystemFolders{root / "data", root / "Desktop"});
    zandle::Fence fence;
    fence.id = zandle::Uuid::random();
    fence.title = "Mixed";
    fence.frame = zandle::StoredRect(zandle::Rect{0, 0, 400, 330});
    const zandle::Uuid fenceID = store->addFence(fence).id;
    store->makePortalBlocking(fenceID, folder);
    zandle::NoFileActions fileActions;
    bool written = true;
    {
        zandle::FenceGridView grid(fenceID, store, fileActions);
        showAndPaint(grid);
        written &= writeGrid(grid, directory + "/opened.png");
        // The second cell selected, the third under the pointer.
        QWidget& viewport = *grid.viewport();
        const QPoint second = grid.visualRect(grid.itemModel().index(1)).center();
        const QPoint third = grid.visualRect(grid.itemModel().index(2)).center();
        sendMouse(viewport, QEvent::MouseButtonPress, second, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, second, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, third, Qt::NoButton);
        written &= writeGrid(grid, directory + "/selected-hovered.png");
        // A timeout only warns. pictures.png is still written in whatever state the grid reached.
        if (!runEventsUntil([&] { return picturesSettled(grid); }))
            std::fprintf(stderr, "Zandle: the pictures did not all arrive\n");
        written &= writeGrid(grid, directory + "/pictures.png");
        // Scrolls by 150 units of the scroll bar, whose value picturesSettled also reads as the
        // top of the visible area.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->value() + 150);
        written &= writeGrid(grid, directory + "/scrolled.png");
        runEventsUntil([&] { return picturesSettled(grid); });
        written &= writeGrid(grid, directory + "/scrolled-pictures.png");
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        runEventsUntil([&] { return picturesSettled(grid); });
        written &= writeGrid(grid, directory + "/end.png");
    }
    // Releases the store before the tree under it is deleted.
    store.reset();
    std::filesystem::remove_all(root);
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Only fills in the offscreen platform when the variable is unset; overwrite is 0 as well.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString picturesFlag = QStringLiteral("--write-pictures=");
    // The first --write-pictures= argument wins and returns before benchmark setup, so other
    // arguments are ignored. --write-pictures=out writes out/opened.png and the rest of the set.
    for (int i = 1; i < argc; ++i)
        if (const QString argument = QString::fromLocal8Bit(argv[i]); argument.startsWith(picturesFlag))
            return writePictures(argument.mid(picturesFlag.size()));
    // Strips the benchmark library's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
