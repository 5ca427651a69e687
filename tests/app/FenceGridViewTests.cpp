#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "Platform/Thumbnails/QtImage.h"
#include "Zandle/Grid/FenceGridView.h"
#include "Zandle/Grid/FenceItemMenu.h"
#include "Zandle/Grid/FenceItemModel.h"
#include "Zandle/Grid/ThumbnailRequests.h"
#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/FolderListing.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Thumbnails/ThumbnailServices.h"
#include "ZandleCore/Thumbnails/Thumbnailer.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

// A thumbnail service that remembers which files it was asked for and answers with a grey square.
class RecordingThumbnails final : public ThumbnailService {
public:
    ImagePtr thumbnail(const Path& url, Size size, double scale) override {
        {
            const std::lock_guard lock(mutex);
            asked.insert(url.filename().string());
            ++times[url.filename().string()];
            scales.insert(scale);
        }
        QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        image.setDevicePixelRatio(scale);
        return std::make_shared<QtImage>(image);
    }
    std::set<std::string> names() {
        const std::lock_guard lock(mutex);
        return asked;
    }
    std::mutex mutex;
    int timesAsked(const std::string& name) {
        const std::lock_guard lock(mutex);
        return times[name];
    }
    std::set<std::string> asked;
    std::map<std::string, int> times;
    std::set<double> scales;
};

class FenceGridViewTest : public ::testing::Test {
protected:
    test::StoreFixture fx;
    Fence fence = fx.addFence({100, 100, 330, 300}, "Grid");
    // A test's own thumbnailer, when it sets one: declared before the grid, so that it outlives it.
    std::shared_ptr<Thumbnailer> thumbnailer;
    std::unique_ptr<FenceGridView> grid;

    void makeGrid() {
        grid = std::make_unique<FenceGridView>(fence.id, fx.store, fx.fileActions);
        grid->resize(330, 300);
        grid->show();
        test::drainEvents();
    }
    // Stores files named `names` in the fence (in that order) and returns their item ids.
    std::vector<Uuid> store(const std::vector<std::string>& names) {
        std::vector<Path> files;
        for (const std::string& name : names) {
            files.push_back(fx.folder / "Desktop" / name);
            test::writeText(files.back(), name);
        }
        fx.store->addItemsBlocking(files, fence.id, true);
        std::vector<Uuid> out;
        for (const FenceItem& item : visible())
            for (const std::string& name : names)
                if (item.fallbackName == name) out.push_back(item.id);
        return out;
    }
    std::vector<FenceItem> visible() { return fx.store->visibleItems(*fx.store->fence(fence.id)); }
    // Makes the fence a portal of `count` pictures (p1000.png …) in `folder`, shown by a grid whose
    // thumbnailer records what it is asked for.
    void showPictures(const Path& folder, int count, const std::shared_ptr<RecordingThumbnails>& recording) {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i)
            test::writeText(folder / ("p" + std::to_string(1000 + i) + ".png"), "x");
        fx.store->makePortalBlocking(fence.id, folder);
        thumbnailer = Thumbnailer::create(
            {recording, std::make_shared<BlankIcons>(), std::make_shared<WorkQueue>(2), nullptr});
        makeGrid();
        grid->setThumbnailer(*thumbnailer);
    }
    std::vector<Uuid> modelIDs() {
        std::vector<Uuid> out;
        for (int row = 0; row < grid->itemModel().rowCount(); ++row)
            out.push_back(grid->itemModel().item(row).id);
        return out;
    }
    std::vector<Uuid> storeIDs() {
        std::vector<Uuid> out;
        for (const FenceItem& item : visible()) out.push_back(item.id);
        return out;
    }
    QPoint centreOf(int row) { return grid->visualRect(grid->itemModel().index(row)).center(); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF global = grid->viewport()->mapToGlobal(QPointF(at));
        QMouseEvent event(type, QPointF(at), global, button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
};

TEST_F(FenceGridViewTest, TheModelFollowsTheStoreByStepsThatKeepPersistentIndexes) {
    const std::vector<Uuid> abc = store({"a.txt", "b.txt", "c.txt"});
    makeGrid();
    ASSERT_EQ(modelIDs(), storeIDs());
    int resets = 0, inserted = 0, removed = 0, moved = 0;
    FenceItemModel& model = grid->itemModel();
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++moved; });
    const Uuid b = abc[1];
    const QPersistentModelIndex followed = model.index(*model.rowOf(b));
    const auto followedID = [&] { return model.item(followed.row()).id; };

    store({"d.txt"});
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(modelIDs(), storeIDs());
    EXPECT_EQ(followedID(), b);

    fx.store->removeItem(abc[0], fence.id, false);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(modelIDs(), storeIDs());
    EXPECT_EQ(followed.row(), 0);
    EXPECT_EQ(followedID(), b);

    fx.store->moveItem(fence.id, b, std::nullopt);  // to the end
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(modelIDs(), storeIDs());
    EXPECT_EQ(followedID(), b);

    fx.store->updateFence(fence.id, [](Fence& f) { f.sortOrder = FenceSortOrder::name; });
    EXPECT_EQ(modelIDs(), storeIDs());
    EXPECT_EQ(followedID(), b);
    EXPECT_EQ(resets, 0);
}

// A picture that arrives repaints the rows shown waiting for it, wherever they have moved since, and
// nothing for rows that were never shown without it or have been scrolled away.
TEST_F(FenceGridViewTest, AnArrivingPictureRepaintsTheRowsWaitingForIt) {
    store({"a.txt", "b.txt", "c.txt"});
    std::vector<FenceItem> items = visible();
    ASSERT_EQ(items.size(), 3u);
    FenceItemModel model(fx.store, fence.id);
    model.setItems(items);
    const auto keyOf = [&](int row) {
        return FenceItemModel::thumbnailKey(*model.url(row), model.iconSize());
    };
    const QString a = keyOf(0), b = keyOf(1), c = keyOf(2);
    std::vector<int> repainted;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row) repainted.push_back(row);
                     });
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::gray);

    EXPECT_FALSE(model.data(model.index(1), FenceItemModel::ThumbnailRole).isValid());  // b is shown waiting
    EXPECT_FALSE(model.hasThumbnail(2));                                                // c is asked for
    model.setItems({items[2], items[0], items[1]});  // b is now row 2, c row 0
    repainted.clear();

    model.setThumbnail(b, picture);
    EXPECT_EQ(repainted, std::vector<int>{2});
    EXPECT_TRUE(model.data(model.index(2), FenceItemModel::ThumbnailRole).isValid());

    repainted.clear();
    model.setThumbnail(a, picture);  // never shown waiting
    EXPECT_TRUE(repainted.empty());

    model.forgetAwaitedOutside(1, 3);  // c, in row 0, has scrolled away
    model.setThumbnail(c, picture);
    EXPECT_TRUE(repainted.empty());
}

// Portal listings may hand out new ids: the grid then shows exactly the new list all the same.
// A row's picture is the one of its file at the current icon size; a file renamed in place is
// shown with the picture of its new name.
TEST_F(FenceGridViewTest, ARowShowsThePictureOfItsFileAtTheCurrentSize) {
    store({"a.txt"});
    const std::vector<FenceItem> items = visible();
    FenceItemModel model(fx.store, fence.id);
    model.setItems(items);
    const Path file = *model.url(0);
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::gray);
    const auto shown = [&] { return model.data(model.index(0), FenceItemModel::ThumbnailRole).isValid(); };

    model.setThumbnail(FenceItemModel::thumbnailKey(file, 64), picture);
    EXPECT_TRUE(shown());
    model.setIconSize(48);
    EXPECT_FALSE(shown());  // the 64-point picture does not stand in for the 48-point one
    model.setThumbnail(FenceItemModel::thumbnailKey(file, 48), picture);
    EXPECT_TRUE(shown());

    FenceItem renamed = items[0];  // the same item, its record now naming another file
    const Path other = file.parent_path() / "b.txt";
    std::filesystem::rename(file, other);
    renamed.bookmark = *BookmarkResolver::makeBookmark(other);
    model.setItems({renamed});
    ASSERT_EQ(model.url(0), std::optional<Path>(other));
    EXPECT_FALSE(shown());
    model.setThumbnail(FenceItemModel::thumbnailKey(other, 48), picture);
    EXPECT_TRUE(shown());
}

TEST_F(FenceGridViewTest, APortalShowsItsListingWhateverItsIds) {
    const Path folder = fx.folder / "Shared";
    std::filesystem::create_directories(folder);
    for (const char* name : {"one.txt", "two.txt"}) test::writeText(folder / name, name);
    fx.store->makePortalBlocking(fence.id, folder);
    makeGrid();
    EXPECT_TRUE(grid->isPortal());
    EXPECT_EQ(modelIDs(), storeIDs());
    test::writeText(folder / "three.txt", "3");
    std::filesystem::remove(folder / "one.txt");
    fx.store->refreshPortalBlocking(fence.id);
    EXPECT_EQ(modelIDs(), storeIDs());
    ASSERT_EQ(grid->itemModel().rowCount(), 2);
    std::set<QString> names{grid->itemModel().name(0), grid->itemModel().name(1)};
    EXPECT_EQ(names, (std::set<QString>{"three.txt", "two.txt"}));
}

// A long folder opens without a copy of its entries: the rows are the store's own listing, and a
// newer listing replaces it without the grid holding on to the old one.
TEST_F(FenceGridViewTest, APortalShowsTheStoresListingWithoutACopy) {
    const Path folder = fx.folder / "Shared";
    std::filesystem::create_directories(folder);
    for (const char* name : {"b.txt", "a.txt", "c.txt"}) test::writeText(folder / name, name);
    fx.store->makePortalBlocking(fence.id, folder);
    makeGrid();
    const auto rowsPointInto = [&](const FolderListing& listing) {
        const std::vector<std::uint32_t>& order = listing.order(fx.store->fence(fence.id)->sortOrder);
        if (int(order.size()) != grid->itemModel().rowCount()) return false;
        for (std::size_t row = 0; row < order.size(); ++row)
            if (&grid->itemModel().item(int(row)) != &listing.items()[order[row]]) return false;
        return true;
    };
    std::shared_ptr<const FolderListing> first = fx.store->shownPortalListing(*fx.store->fence(fence.id));
    ASSERT_TRUE(first);
    EXPECT_TRUE(rowsPointInto(*first));
    EXPECT_EQ(modelIDs(), storeIDs());

    const std::weak_ptr<const FolderListing> replaced = first;
    first.reset();
    test::writeText(folder / "d.txt", "d");
    fx.store->refreshPortalBlocking(fence.id);
    const auto second = fx.store->shownPortalListing(*fx.store->fence(fence.id));
    ASSERT_TRUE(second);
    EXPECT_TRUE(rowsPointInto(*second));
    EXPECT_EQ(modelIDs(), storeIDs());
    EXPECT_TRUE(test::runEventsUntil([&] { return replaced.expired(); }));  // released by the store
}

// A change of a few rows is taken in as exactly those rows; one that does not fit the list is
// refused whole.
TEST_F(FenceGridViewTest, TheModelTakesInAChangeOfAFewRows) {
    const std::vector<Uuid> ids = store({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    makeGrid();
    FenceItemModel& model = grid->itemModel();
    const auto item = [](const std::string& name) {
        FenceItem made;
        made.id = Uuid::random();
        made.fallbackName = name;
        return made;
    };
    const FenceItem x = item("x"), y = item("y"), z = item("z");
    const QPersistentModelIndex followed = model.index(2);  // c.txt
    int removals = 0, insertions = 0, resets = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { ++resets; });

    // The list after the change, as the store hands it over: every row, kept alive by its owner.
    const auto listAfter = [](std::vector<FenceItem> items) {
        auto owned = std::make_shared<std::vector<FenceItem>>(std::move(items));
        std::vector<const FenceItem*> rows;
        for (const FenceItem& item : *owned) rows.push_back(&item);
        return std::pair{std::shared_ptr<const void>(owned), rows};
    };
    // b.txt and d.txt, e.txt leave (two runs); x arrives first, y and z side by side at the end.
    PortalContentsChange change;
    change.removed = {4, 3, 1};
    change.inserted = {{0, x}, {3, y}, {4, z}};
    std::tie(change.owner, change.rows) = listAfter({x, model.item(0), model.item(2), y, z});
    ASSERT_TRUE(model.applyChange(change));
    EXPECT_EQ(modelIDs(), (std::vector<Uuid>{x.id, ids[0], ids[2], y.id, z.id}));
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(insertions, 2);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.item(followed.row()).id, ids[2]);
    for (int row = 0; row < model.rowCount(); ++row)  // the rows that stayed moved over too
        EXPECT_EQ(&model.item(row), change.rows[std::size_t(row)]);

    const std::vector<Uuid> before = modelIDs();
    const FenceItem a = model.item(1), c = model.item(2);
    struct Misfit {
        const char* why;
        PortalContentsChange change;
        std::vector<FenceItem> after;
    };
    const std::vector<Misfit> misfits = {
        {"no such row", {{5}, {}, {}, {}}, {x, a, c, y}},
        {"removals out of order", {{1, 3}, {}, {}, {}}, {x, y, z}},
        {"insertions out of order", {{}, {{2, x}, {1, y}}, {}, {}}, {x, y, a, c, z, x, y}},
        {"beyond the new list's end", {{0}, {{5, x}}, {}, {}}, {a, c, y, z, x}},
        {"the list after has another length", {{0}, {{0, y}}, {}, {}}, {y, a}},
        {"an inserted row is not in the list after", {{0}, {{0, y}}, {}, {}}, {z, a, c, y, z}},
        {"no list after", {{0}, {{0, y}}, {}, {}}, {}},
    };
    for (const Misfit& misfit : misfits) {
        PortalContentsChange refused = misfit.change;
        if (!misfit.after.empty()) std::tie(refused.owner, refused.rows) = listAfter(misfit.after);
        EXPECT_FALSE(model.applyChange(refused)) << misfit.why;
        EXPECT_EQ(modelIDs(), before) << misfit.why;
    }
}

// A new file in a live portal reaches the grid as one new row: selection and scroll position stay.
TEST_F(FenceGridViewTest, ANewFileInALivePortalArrivesAsOneRowInItsPlace) {
    const Path folder = fx.folder / "Live";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 40; ++i) test::writeText(folder / ("file" + std::to_string(100 + i) + ".txt"), "f");
    fx.store->updateFence(fence.id, [](Fence& f) { f.sortOrder = FenceSortOrder::name; });
    fx.store->makePortal(fence.id, folder);
    makeGrid();
    ASSERT_TRUE(test::runEventsUntil([&] { return grid->itemModel().rowCount() == 40; }));
    // Once the watch is in place, a probe shows up; after the probes the grid starts from quiet.
    int probes = 0;
    ASSERT_TRUE(test::runEventsUntil(
        [&] {
            test::writeText(folder / ("file0" + std::to_string(10 + probes++) + ".txt"), "p");
            return test::runEventsUntil([&] { return grid->itemModel().rowCount() > 40; },
                                        std::chrono::milliseconds(400));
        },
        std::chrono::seconds(10)));
    ASSERT_TRUE(test::runEventsUntil([&] { return grid->itemModel().rowCount() == 40 + probes; }));
    test::runEventsUntil([] { return false; }, std::chrono::milliseconds(400));
    const int shown = grid->itemModel().rowCount();
    grid->verticalScrollBar()->setValue(250);
    const QModelIndex under = grid->indexAt(QPoint(165, 150));
    ASSERT_TRUE(under.isValid());
    const Uuid chosen = grid->itemModel().item(under.row()).id;
    click(QPoint(165, 150));
    int removals = 0, insertions = 0, resets = 0;
    FenceItemModel& model = grid->itemModel();
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { ++resets; });

    test::writeText(folder / "zzz-new.txt", "n");
    ASSERT_TRUE(test::runEventsUntil([&] { return model.rowCount() == shown + 1; }));
    EXPECT_EQ(modelIDs(), storeIDs());
    EXPECT_EQ(model.name(shown), "zzz-new.txt");
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(grid->selectedID(), chosen);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 250);
    // Still no copy: the rows are the new listing's own.
    const auto shownListing = fx.store->shownPortalListing(*fx.store->fence(fence.id));
    ASSERT_TRUE(shownListing);
    const std::vector<std::uint32_t>& order = shownListing->order(FenceSortOrder::name);
    ASSERT_EQ(int(order.size()), model.rowCount());
    for (std::size_t row = 0; row < order.size(); ++row)
        EXPECT_EQ(&model.item(int(row)), &shownListing->items()[order[row]]);
}

TEST_F(FenceGridViewTest, SelectionAndScrollPositionSurviveChanges) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("file" + std::to_string(100 + i) + ".txt");
    const std::vector<Uuid> ids = store(names);
    makeGrid();
    ASSERT_EQ(grid->geometry().columns(), 3);
    grid->verticalScrollBar()->setValue(250);
    const QModelIndex under = grid->indexAt(QPoint(165, 150));
    ASSERT_TRUE(under.isValid());
    const Uuid chosen = grid->itemModel().item(under.row()).id;
    click(QPoint(165, 150));
    EXPECT_EQ(grid->selectedID(), chosen);

    store({"zzz-new.txt"});
    fx.store->removeItem(ids.back(), fence.id, false);
    EXPECT_EQ(grid->selectedID(), chosen);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 250);
    EXPECT_EQ(grid->itemModel().item(grid->indexAt(QPoint(165, 150)).row()).id, chosen);
}

// The thin bar that lies on the glass is styled only once the grid scrolls: a style sheet per
// grid would be parsed for every fence at launch, and most fences never scroll.
TEST_F(FenceGridViewTest, TheScrollBarIsStyledThinOnceTheGridScrolls) {
    store({"a.txt", "b.txt"});
    makeGrid();
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_TRUE(grid->verticalScrollBar()->styleSheet().isEmpty());

    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("file" + std::to_string(100 + i) + ".txt");
    store(names);
    ASSERT_TRUE(test::runEventsUntil([&] { return grid->verticalScrollBar()->isVisible(); }));
    EXPECT_FALSE(grid->verticalScrollBar()->styleSheet().isEmpty());
    EXPECT_LE(grid->verticalScrollBar()->width(), 10);  // 8 wide and a margin, no arrows
}

TEST_F(FenceGridViewTest, AClickOnEmptySpaceClearsTheSelection) {
    store({"a.txt", "b.txt"});
    makeGrid();
    click(centreOf(1));
    ASSERT_EQ(grid->selectedID(), grid->itemModel().item(1).id);
    click(QPoint(165, 280));  // below the only row
    EXPECT_EQ(grid->selectedID(), std::nullopt);
}

TEST_F(FenceGridViewTest, DoubleClickOpensAndTheMenuActsThroughStoreAndFileActions) {
    store({"a.txt"});
    makeGrid();
    const Path file = *fx.store->resolvedURL(visible()[0]);
    mouse(QEvent::MouseButtonPress, centreOf(0));
    mouse(QEvent::MouseButtonRelease, centreOf(0));
    mouse(QEvent::MouseButtonDblClick, centreOf(0));
    mouse(QEvent::MouseButtonRelease, centreOf(0));
    EXPECT_EQ(fx.fileActions.opened, std::vector<Path>{file});

    const std::vector<ItemMenuEntry> menu = grid->itemMenu(0);
    ASSERT_EQ(menu.size(), 5u);
    const Uuid id = grid->itemModel().item(0).id;
    grid->perform(menu[1], id);
    EXPECT_EQ(fx.fileActions.revealed, std::vector<Path>{file});
    grid->perform(menu[4], id);  // Move to Trash: the file actions trash it, the document is not touched
    EXPECT_EQ(fx.fileActions.trashed, std::vector<Path>{file});
    EXPECT_EQ(visible().size(), 1u);
    grid->perform(menu[3], id);  // Move to Desktop: the item goes once its file is back on the Desktop
    EXPECT_TRUE(test::runEventsUntil(
        [&] { return visible().empty() && std::filesystem::exists(fx.folder / "Desktop" / "a.txt"); }));
}

TEST_F(FenceGridViewTest, PicturesAreAskedForOnlyForCellsOnScreen) {
    const Path folder = fx.folder / "Many";
    auto recording = std::make_shared<RecordingThumbnails>();
    showPictures(folder, 300, recording);
    const auto onScreen = [&] {
        std::set<std::string> names;
        const FenceGridGeometry g = grid->geometry();
        const int top = grid->verticalScrollBar()->value();
        const auto [first, last] = g.indicesBetween(top, top + grid->viewport()->height());
        for (std::size_t i = first; i < last; ++i) names.insert(grid->itemModel().name(int(i)).toStdString());
        return names;
    };
    const auto settled = [&] {
        grid->viewport()->repaint();
        return grid->thumbnailRequests().inFlight() == 0 && grid->thumbnailRequests().waiting() == 0 &&
               grid->itemModel().data(grid->itemModel().index(0), FenceItemModel::ThumbnailRole).isValid();
    };
    ASSERT_TRUE(test::runEventsUntil(settled));
    const std::set<std::string> firstScreen = onScreen();
    EXPECT_EQ(recording->names(), firstScreen);
    EXPECT_LT(firstScreen.size(), 20u);

    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    const int last = grid->itemModel().rowCount() - 1;
    ASSERT_TRUE(test::runEventsUntil([&] {
        grid->viewport()->repaint();
        return grid->itemModel().data(grid->itemModel().index(last), FenceItemModel::ThumbnailRole).isValid();
    }));
    std::set<std::string> expected = firstScreen;
    for (const std::string& name : onScreen()) expected.insert(name);
    EXPECT_EQ(recording->names(), expected);  // nothing in between was asked for
}

// The shared picture cache follows the cells the grids show: a tall grid full of pictures grows it
// beyond its floor, and a grid that goes away gives its share back.
// Pictures are made with the pixels of the screen they are shown on, not more: each is kept for
// every cell on screen, so a picture of twice the resolution holds four times the memory.
TEST_F(FenceGridViewTest, PicturesHaveTheScreensPixels) {
    const Path folder = fx.folder / "Photos";
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.png", "b.png"}) test::writeText(folder / name, "x");
    fx.store->makePortalBlocking(fence.id, folder);
    auto recording = std::make_shared<RecordingThumbnails>();
    thumbnailer = Thumbnailer::create(
        {recording, std::make_shared<BlankIcons>(), std::make_shared<WorkQueue>(2), nullptr});
    makeGrid();
    grid->setThumbnailer(*thumbnailer);
    const QModelIndex first = grid->itemModel().index(0);
    ASSERT_TRUE(test::runEventsUntil([&] {
        grid->viewport()->repaint();
        return grid->itemModel().data(first, FenceItemModel::ThumbnailRole).isValid();
    }));
    const double screenScale = std::max(1.0, grid->devicePixelRatioF());
    EXPECT_EQ(recording->scales, std::set<double>{screenScale});
    const QImage picture = grid->itemModel().data(first, FenceItemModel::ThumbnailRole).value<QImage>();
    EXPECT_EQ(picture.devicePixelRatio(), screenScale);
    // The icon's 64 points and a shadow's few points on each side, in the screen's pixels.
    EXPECT_GE(picture.width(), int(64 * screenScale));
    EXPECT_LT(picture.width(), int(80 * screenScale));
}

// A picture on screen is held once, with its shadow by the grid, not also plain by the
// thumbnailer; and scrolling back to cells whose pictures the grid still holds makes none again.
TEST_F(FenceGridViewTest, EachPictureIsHeldOnceAndScrollingBackMakesNoneAgain) {
    const Path folder = fx.folder / "Many";
    auto recording = std::make_shared<RecordingThumbnails>();
    showPictures(folder, 300, recording);
    const FenceItemModel& model = grid->itemModel();
    const auto shown = [&](int row) {
        grid->viewport()->repaint();
        return grid->thumbnailRequests().inFlight() == 0 && grid->thumbnailRequests().waiting() == 0 &&
               model.data(model.index(row), FenceItemModel::ThumbnailRole).isValid();
    };
    ASSERT_TRUE(test::runEventsUntil([&] { return shown(0); }));
    const std::string firstName = model.name(0).toStdString();
    EXPECT_EQ(thumbnailer->cachedImage(folder / firstName), nullptr) << "the grid holds the picture";
    EXPECT_EQ(recording->timesAsked(firstName), 1)
        << "asked for once, though the grid painted many times meanwhile";

    const FenceGridGeometry g = grid->geometry();
    const int pitch = int(g.cellSize().height + FenceGridGeometry::spacing);
    grid->verticalScrollBar()->setValue(2 * pitch);
    const auto [below, belowEnd] = g.indicesBetween(2 * pitch, 2 * pitch + grid->viewport()->height());
    ASSERT_TRUE(test::runEventsUntil([&] { return shown(int(belowEnd) - 1); }));
    ASSERT_GT(below, 0u);
    grid->verticalScrollBar()->setValue(0);
    grid->viewport()->repaint();
    EXPECT_TRUE(model.data(model.index(0), FenceItemModel::ThumbnailRole).isValid())
        << "shown at once on scrolling back";
    test::drainEvents();
    EXPECT_EQ(recording->timesAsked(firstName), 1);
}

TEST_F(FenceGridViewTest, ThePictureCacheIsSizedByTheCellsOnScreen) {
    const Path folder = fx.folder / "Many";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 1500; ++i) test::writeText(folder / ("p" + std::to_string(1000 + i) + ".png"), "x");
    fx.store->makePortalBlocking(fence.id, folder);
    thumbnailer =
        Thumbnailer::create({std::make_shared<RecordingThumbnails>(), std::make_shared<BlankIcons>(),
                             std::make_shared<WorkQueue>(2), nullptr});
    const std::size_t floor = thumbnailer->cacheCapacity();
    makeGrid();
    grid->setThumbnailer(*thumbnailer);
    grid->resize(2400, 2000);
    test::drainEvents();
    grid->viewport()->repaint();
    const FenceGridGeometry g = grid->geometry();
    const auto [first, last] = g.indicesBetween(0, grid->viewport()->height());
    ASSERT_GT(last - first, floor);  // more cells on screen than the floor holds
    EXPECT_GE(thumbnailer->cacheCapacity(), last - first);

    grid.reset();
    EXPECT_EQ(thumbnailer->cacheCapacity(), floor);
}

// Only drags of items or files are taken; anything else is refused and lights nothing up.
TEST_F(FenceGridViewTest, DragsOfOtherKindsAreRefused) {
    store({"a.txt"});
    makeGrid();
    std::vector<bool> highlights;
    grid->onDropHighlight = [&](bool on) { highlights.push_back(on); };
    QMimeData text;
    text.setText("just words");
    QDragEnterEvent enter(centreOf(0), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragMoveEvent move(centreOf(0), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_TRUE(highlights.empty());
    EXPECT_EQ(grid->itemModel().rowCount(), 1);
}

TEST_F(FenceGridViewTest, AnEmptyFenceDrawsItsPlaceholder) {
    makeGrid();
    EXPECT_EQ(grid->itemModel().rowCount(), 0);
    const QImage drawn = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            painted += qAlpha(drawn.pixel(x, y)) > 0 && qRed(drawn.pixel(x, y)) > 200;
    EXPECT_GT(painted, 50);  // the symbol and the text, in white
}

}  // namespace
}  // namespace zandle
