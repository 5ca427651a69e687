// A folder portal of 10,000 files: the fence grid against a bare QListView in icon mode over a
// QStringListModel of the same names, in the same process, interleaved (Zandle, bare, Zandle, …).
// Measured for each: opening (view made, laid out and painted once) and one scroll step (one
// row further down, painted). The folder is listed once beforehand for both, so the figures are
// the views' own cost. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/Workspace/Workspace.h"
#include "Zandle/FenceGridView.h"
#include "Zandle/FenceItemModel.h"
#include "ZandleCore/Store/FenceStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int fileCount = 10000;
constexpr QSize viewSize(400, 300);

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Folder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "zandle-grid-bench";
    std::filesystem::path files = root / "Many";
    Folder() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(files);
        std::filesystem::create_directories(root / "Desktop");
        char name[32];
        for (int i = 0; i < fileCount; ++i) {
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
    zandle::NoWorkspace workspace;

    explicit Zandle(const Folder& folder) {
        store =
            zandle::FenceStore::create(std::make_shared<zandle::QtMainQueue>(),
                                       zandle::SystemFolders{folder.root / "data", folder.root / "Desktop"});
        zandle::Fence fence;
        fence.id = zandle::Uuid::random();
        fence.title = "Many";
        fence.frame = zandle::CodableRect(zandle::Rect{0, 0, 400, 330});
        fenceID = store->addFence(fence).id;
        store->makePortalBlocking(fenceID, folder.files);
    }
    std::unique_ptr<QAbstractItemView> open() const {
        auto view = std::make_unique<zandle::FenceGridView>(fenceID, store,
                                                            const_cast<zandle::NoWorkspace&>(workspace));
        return view;
    }
};

struct Bare {
    QStringListModel model;
    explicit Bare(const Folder& folder) {
        model.setStringList(
            QDir(QString::fromStdString(folder.files.string())).entryList(QDir::Files, QDir::Name));
    }
    std::unique_ptr<QAbstractItemView> open() {
        auto view = std::make_unique<QListView>();
        view->setViewMode(QListView::IconMode);
        view->setUniformItemSizes(true);
        view->setGridSize(QSize(86, 102));
        view->setModel(&model);
        return view;
    }
};

void showAndPaint(QAbstractItemView& view) {
    view.resize(viewSize);
    view.show();
    QCoreApplication::processEvents();  // layouts that wait for the event loop happen here
    view.viewport()->repaint();
}

// One row further down, painted.
void scrollStep(QAbstractItemView& view) {
    QScrollBar& bar = *view.verticalScrollBar();
    bar.setValue(bar.value() + 3 * bar.singleStep());
    view.viewport()->repaint();
}

void BM_PortalOf10000(benchmark::State& state) {
    static Folder folder;
    static Zandle zandleSide(folder);
    static Bare bareSide(folder);
    double openZ = 0, openB = 0, scrollZ = 0, scrollB = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto grid = zandleSide.open();
        showAndPaint(*grid);
        openZ += millisecondsSince(start);

        start = Clock::now();
        auto list = bareSide.open();
        showAndPaint(*list);
        openB += millisecondsSince(start);

        for (int step = 0; step < 10; ++step) {
            start = Clock::now();
            scrollStep(*grid);
            scrollZ += millisecondsSince(start);
            start = Clock::now();
            scrollStep(*list);
            scrollB += millisecondsSince(start);
        }
        QCoreApplication::processEvents();
    }
    const double n = double(state.iterations());
    state.counters["open_zandle_ms"] = openZ / n;
    state.counters["open_bare_ms"] = openB / n;
    state.counters["open_ratio"] = openZ / openB;
    state.counters["scroll_zandle_ms"] = scrollZ / n / 10;
    state.counters["scroll_bare_ms"] = scrollB / n / 10;
    state.counters["scroll_ratio"] = scrollZ / scrollB;
}
BENCHMARK(BM_PortalOf10000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
