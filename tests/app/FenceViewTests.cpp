/*
 * Drives a fence's view through a FenceManager built over a StoreFixture, then reads the results
 * back from the store. FenceViewTest covers renaming from the title bar and running fence menu
 * entries, which are found by label path and passed to FenceView::perform. It also covers where
 * the application's menu is placed and when deleting asks first. FenceContentTest covers what sits
 * below the title bar: an EmptyFenceArea until the fence has something to list, then a
 * FenceGridView that it keeps. It also covers drops on the empty area, rolling up, and the grip's
 * stacking.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "Zandle/DragDrop/FenceDrag.h"
#include "Zandle/Fence/FenceManager.h"
#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceTitleBar.h"
#include "Zandle/Fence/FenceView.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "Zandle/Fence/PanelChrome.h"
#include "Zandle/Grid/EmptyFenceArea.h"
#include "Zandle/Grid/FenceGridView.h"
#include "Zandle/Grid/FenceItemModel.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

// Members start in declaration order: fx first, then the fence is added to its store, and only
// then is the manager built, so the manager finds the fence and opens its window.
class FenceViewTest : public ::testing::Test {
protected:
    test::StoreFixture fx;
    Fence fence = fx.addFence({100, 100, 300, 200}, "Old");
    FenceManager manager{fx.services()};

    // Looked up through the manager on each call, not kept, so a controller rebuilt or removed is
    // never reached through a stale reference.
    FenceView& view() { return manager.controller(fence.id)->view(); }
    // A copy of the store's fence as it is now, after any command.
    Fence stored() { return *fx.store->fence(fence.id); }
    // Sends a key press alone, synchronously; no release follows, and the line edit acts on the
    // press.
    void press(QWidget& target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&target, &down);
    }
    // The title bar's line edit, found as the view's first QLineEdit.
    QWidget& titleField() { return *view().findChild<QLineEdit*>(); }
    // Finds the fence menu's entry by its labels, "Appearance/Corner Radius/Large", and runs it.
    void choose(const std::string& path) {
        // Built from the stored fence on every call, so switch labels match the present state;
        // "Roll Down" exists only once the fence is rolled up.
        std::vector<FenceMenuEntry> entries = buildFenceMenu(stored(), fx.store->document().settings);
        std::string rest = path;
        while (true) {
            // Without a slash, find gives npos, substr takes the rest, and the branch below runs
            // the entry.
            const auto slash = rest.find('/');
            const std::string label = rest.substr(0, slash);
            auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.label == label; });
            // A failed ASSERT returns from choose only; the calling test goes on to its next step.
            ASSERT_NE(it, entries.end()) << path;
            if (slash == std::string::npos) {
                // Only the last path segment is performed; the earlier ones just select which
                // children to search.
                view().perform(*it);
                return;
            }
            rest = rest.substr(slash + 1);
            entries = it->children;
        }
    }
};

// The cases run on one fence in order. The blank second case leaves the title from the first case,
// so "新名字" is expected there too.
TEST_F(FenceViewTest, RenameCommitsTrimmedTextAndKeepsTheOldTitleWhenEmpty) {
    struct Case {
        QString typed;
        std::string expected;
    };
    const Case cases[] = {{"  新名字  ", "新名字"}, {" \t ", "新名字"}, {"Plain", "Plain"}};
    for (const Case& c : cases) {
        view().titleBar().startRename();
        EXPECT_TRUE(view().titleBar().isRenaming());
        // The panel accepts the keyboard only while a rename is open, as the checks after Return
        // show.
        EXPECT_TRUE(manager.controller(fence.id)->panel().acceptsKeyboard());
        view().titleBar().setDraftTitle(c.typed);
        press(titleField(), Qt::Key_Return);
        EXPECT_FALSE(view().titleBar().isRenaming());
        EXPECT_FALSE(manager.controller(fence.id)->panel().acceptsKeyboard());
        EXPECT_EQ(stored().title, c.expected) << c.typed.toStdString();
    }
}

// Focus leaving the field keeps the rename open with its draft; only Escape ends it, and Escape
// leaves the stored title untouched.
TEST_F(FenceViewTest, EscapeCancelsAndLosingFocusDoesNothing) {
    view().titleBar().startRename();
    view().titleBar().setDraftTitle("Draft");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&titleField(), &out);
    EXPECT_TRUE(view().titleBar().isRenaming());
    EXPECT_EQ(view().titleBar().draftTitle(), "Draft");
    press(titleField(), Qt::Key_Escape);
    EXPECT_FALSE(view().titleBar().isRenaming());
    EXPECT_FALSE(manager.controller(fence.id)->panel().acceptsKeyboard());
    EXPECT_EQ(stored().title, "Old");
}

// Each choose rebuilds the menu from the stored fence, so "Frosted Glass" and "Roll Down" are
// found only after the step before them took effect.
TEST_F(FenceViewTest, MenuEntriesChangeTheFence) {
    choose("Icon Size/96 px");
    choose("Sort By/Name");
    choose("Glass Tint/Amber");
    choose("Appearance/Corner Radius/Large");
    choose("Appearance/Opacity/Sheer");
    choose("Appearance/Clear Glass");
    const Fence f = stored();
    EXPECT_EQ(f.iconSize, 96);
    EXPECT_EQ(f.sortOrder, FenceSortOrder::name);
    EXPECT_EQ(f.tint, FenceTint::amber);
    EXPECT_EQ(f.cornerRadius, 30);
    // Compared exactly: the Sheer entry's value is stored as it stands.
    EXPECT_EQ(f.opacity, 0.35);
    EXPECT_TRUE(f.clearGlass);
    choose("Appearance/Frosted Glass");
    EXPECT_FALSE(stored().clearGlass);

    choose("Roll Up");
    EXPECT_TRUE(stored().collapsed);
    choose("Roll Down");
    EXPECT_FALSE(stored().collapsed);
}

// The settings window and the folder chooser belong to the application the fence was made by.
TEST_F(FenceViewTest, RowsBeyondTheFenceGoToItsApplication) {
    // Snapshot to show that neither entry changes the fence itself.
    const Fence before = stored();
    choose("Appearance/More Appearance Settings…");
    EXPECT_EQ(fx.application.settingsOpened, 1);
    choose("Make Folder Portal…");
    EXPECT_EQ(fx.application.portalRequests, std::vector<Uuid>{fence.id});
    EXPECT_EQ(stored(), before);  // the application changes the fence, if the user chooses a folder
}

// Without an application menu, the fence menu ends with Delete Fence. Once one is set, the menu
// ends with a separator and then an entry holding that same QMenu.
TEST_F(FenceViewTest, TheApplicationsMenuIsOfferedOnlyWhereNoTrayShowsIt) {
    // The unique_ptr owns each built menu; reset deletes the first before the second is kept.
    std::unique_ptr<QMenu> menu(view().makeFenceMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().last()->text(), "Delete Fence");

    QMenu applicationMenu(QStringLiteral("Zandle"));
    // The fixture's application now reports a menu to offer, the state in which the fence menu
    // adds it.
    fx.application.menu = &applicationMenu;
    menu.reset(view().makeFenceMenu());
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions.last()->menu(), &applicationMenu);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
}

// With no stored files, deletion happens at once with no question asked; draining events lets the
// manager drop the fence's controller.
TEST_F(FenceViewTest, DeletingWithoutStoredFilesAsksNothing) {
    choose("Delete Fence");
    EXPECT_FALSE(fx.store->fence(fence.id));
    EXPECT_TRUE(fx.prompts.deleteQuestions.empty());
    test::drainEvents();
    EXPECT_EQ(manager.controllerCount(), 0u);
}

// Three files are stored in the fence so that deleting must ask, and the prompt carries the title
// and count.
TEST_F(FenceViewTest, DeletingWithStoredFilesAsksWithTheCount) {
    std::vector<Path> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        files.push_back(fx.folder / "Desktop" / name);
        test::writeText(files.back(), name);
    }
    fx.store->addItemsBlocking(files, fence.id, true);
    ASSERT_EQ(fx.store->visibleItems(stored()).size(), 3u);

    // Cancelling leaves the fence in the store.
    fx.prompts.deleteAnswer = Prompts::DeleteChoice::cancel;
    choose("Delete Fence");
    ASSERT_EQ(fx.prompts.deleteQuestions.size(), 1u);
    EXPECT_EQ(fx.prompts.deleteQuestions[0].first, "Delete “Old”?");
    EXPECT_EQ(fx.prompts.deleteQuestions[0].second, "This fence holds 3 files. What should happen to them?");
    EXPECT_TRUE(fx.store->fence(fence.id));

    // Keeping the files deletes the fence but leaves a.txt in the fence's items directory.
    fx.prompts.deleteAnswer = Prompts::DeleteChoice::keepFiles;
    choose("Delete Fence");
    EXPECT_FALSE(fx.store->fence(fence.id));
    EXPECT_TRUE(std::filesystem::exists(fx.store->itemsDirectory(fence.id) / "a.txt"));
    test::drainEvents();
}

// The menu is shown with popup, not exec, so no nested event loop runs; WA_DeleteOnClose deletes
// it after close, and the QPointer turns null then.
TEST_F(FenceViewTest, TheMenuLeavesNoNestedLoopAndDeletesItselfOnClose) {
    QPointer<QMenu> menu = view().makeFenceMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    EXPECT_TRUE(titles.contains("Delete Fence"));
    menu->popup(QPoint(0, 0));
    menu->close();
    EXPECT_TRUE(test::runEventsUntil([&] { return menu.isNull(); }));
}

// ---- what shows below the title bar ----

// A fence made empty, as a collection with items, or as a portal, before its window is.
class FenceContentTest : public ::testing::Test {
protected:
    test::StoreFixture fx;
    Fence fence = fx.addFence({100, 100, 330, 300}, "Content");
    // Made in open(), not in the fixture, so a test can set up the fence before its window exists.
    std::unique_ptr<FenceManager> manager;

    void open() {
        manager = std::make_unique<FenceManager>(fx.services());
        test::drainEvents();
    }
    FenceView& view() { return manager->controller(fence.id)->view(); }
    Path desktopFile(const std::string& name) {
        const Path file = fx.folder / "Desktop" / name;
        test::writeText(file, name);
        return file;
    }
    // Counts the stored fence's visible items, read fresh each time for the polling waits below.
    std::size_t storedItems() { return fx.store->visibleItems(*fx.store->fence(fence.id)).size(); }
    // The view's children of class T (the content widgets declare no meta-object of their own,
    // so a qobject_cast would take any widget for them).
    template <class T>
    std::vector<T*> childrenOf() {
        // dynamic_cast is used because a qobject_cast would accept any widget for these classes,
        // as the comment above says.
        std::vector<T*> out;
        for (QWidget* child : view().findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        return out;
    }
    // The light area still in the view, not one already on its way out.
    EmptyFenceArea* emptyArea() {
        // An area still waiting for deferred deletion is still a child, so only the one the view
        // reports as its content area counts.
        for (EmptyFenceArea* area : childrenOf<EmptyFenceArea>())
            if (&view().contentArea() == area) return area;
        return nullptr;
    }
};

// Empty at first: there is no grid, and the content area is the EmptyFenceArea.
TEST_F(FenceContentTest, AnEmptyCollectionGetsItsGridWithItsFirstItemAndKeepsIt) {
    open();
    EXPECT_TRUE(childrenOf<FenceGridView>().empty());
    EXPECT_EQ(view().grid(), nullptr);
    ASSERT_NE(emptyArea(), nullptr);
    EXPECT_EQ(&view().contentArea(), emptyArea());

    // The first item swaps the area for a grid holding that item.
    fx.store->addItemsBlocking({desktopFile("first.txt")}, fence.id, true);
    ASSERT_NE(view().grid(), nullptr);
    EXPECT_EQ(childrenOf<FenceGridView>().size(), 1u);
    EXPECT_EQ(&view().contentArea(), view().grid());
    EXPECT_EQ(view().grid()->itemModel().rowCount(), 1);
    EXPECT_EQ(view().grid()->itemModel().name(0), "first.txt");
    EXPECT_TRUE(view().grid()->isVisible());
    // Runs pending deferred deletions so the replaced area is really gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(childrenOf<EmptyFenceArea>().empty());

    // The grid it has, it keeps: emptied again, the fence shows the grid's own placeholder.
    FenceGridView* grid = view().grid();
    // Removing the only item empties the fence again without bringing the area back.
    const Uuid item = fx.store->visibleItems(*fx.store->fence(fence.id)).front().id;
    fx.store->removeItem(item, fence.id, true);
    ASSERT_TRUE(test::runEventsUntil([&] { return storedItems() == 0; }));
    EXPECT_EQ(view().grid(), grid);
    EXPECT_TRUE(childrenOf<EmptyFenceArea>().empty());
}

// Making a portal gives an empty collection its grid at once; the folder's rows arrive later,
// hence the wait.
TEST_F(FenceContentTest, AnEmptyCollectionMadeAPortalGetsItsGrid) {
    open();
    ASSERT_NE(emptyArea(), nullptr);
    const Path folder = fx.folder / "Shown";
    std::filesystem::create_directories(folder);
    test::writeText(folder / "inside.txt", "x");
    fx.store->makePortalBlocking(fence.id, folder);
    ASSERT_NE(view().grid(), nullptr);
    EXPECT_TRUE(view().grid()->isPortal());
    ASSERT_TRUE(test::runEventsUntil([&] { return view().grid()->itemModel().rowCount() == 1; }));
    EXPECT_EQ(view().grid()->itemModel().name(0), "inside.txt");
}

// Fences that already have something to list open straight into a grid; even an empty portal gets
// a grid with no rows.
TEST_F(FenceContentTest, FencesWithSomethingToListHaveTheirGridAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int rows;
    };
    const Case cases[] = {
        {"an empty portal",
         [&] {
             std::filesystem::create_directories(fx.folder / "Empty");
             fx.store->makePortalBlocking(fence.id, fx.folder / "Empty");
         },
         0},
        {"a collection with an item",
         [&] { fx.store->addItemsBlocking({desktopFile("kept.txt")}, fence.id, true); }, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from a default source, so the second case is not left a portal by the
        // first.
        fx.store->updateFence(fence.id, [](Fence& f) { f.source = FenceSource(); });
        c.prepare();
        open();
        ASSERT_NE(view().grid(), nullptr) << c.name;
        EXPECT_EQ(view().grid()->itemModel().rowCount(), c.rows) << c.name;
        EXPECT_TRUE(childrenOf<EmptyFenceArea>().empty()) << c.name;
        // Closing the manager lets the next case's open() build the window afresh.
        manager.reset();
    }
}

// The empty area refuses plain text and accepts local files. The fence is highlighted while a file
// hovers and unhighlighted after the drop, and the file is then stored as an item.
TEST_F(FenceContentTest, AFileDroppedOnTheEmptyAreaBecomesAnItem) {
    open();
    EmptyFenceArea* area = emptyArea();
    ASSERT_NE(area, nullptr);
    const QPoint middle = area->rect().center();

    // Words are refused and light nothing up.
    QMimeData words;
    words.setText("just words");
    QDragEnterEvent refused(middle, Qt::CopyAction | Qt::MoveAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(view().dropHighlight());
    QDragMoveEvent refusedMove(middle, Qt::CopyAction | Qt::MoveAction, &words, Qt::LeftButton,
                               Qt::NoModifier);
    QApplication::sendEvent(area, &refusedMove);
    EXPECT_FALSE(refusedMove.isAccepted());
    // Ends the refused drag before the accepted one begins.
    QDragLeaveEvent left;
    QApplication::sendEvent(area, &left);

    // A file is taken: the fence lights up while it hovers and the file arrives as an item.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(desktopFile("dropped.txt").string()))});
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view().dropHighlight());
    QDragMoveEvent move(middle, Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(middle, Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view().dropHighlight());

    ASSERT_TRUE(test::runEventsUntil([&] { return storedItems() == 1; }));
    ASSERT_NE(view().grid(), nullptr);
    EXPECT_EQ(view().grid()->itemModel().rowCount(), 1);
    EXPECT_EQ(view().grid()->itemModel().name(0), "dropped.txt");
}

// The payload is made as another fence's grid would make it, and moving the item in through the
// empty area gives this fence its grid.
TEST_F(FenceContentTest, AnItemDraggedFromAnotherFenceMovesIn) {
    const Fence other = fx.addFence({500, 100, 330, 300}, "Other");
    fx.store->addItemsBlocking({desktopFile("moved.txt")}, other.id, true);
    open();
    EmptyFenceArea* area = emptyArea();
    ASSERT_NE(area, nullptr);
    const FenceItem item = fx.store->visibleItems(*fx.store->fence(other.id)).front();
    // As the other fence's grid starts the drag.
    std::unique_ptr<QMimeData> payload(
        FenceDrag::makeItemMimeData({other.id, item.id}, std::nullopt, "moved"));
    QDragEnterEvent enter(area->rect().center(), Qt::MoveAction, payload.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(area->rect().center(), Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(test::runEventsUntil([&] { return storedItems() == 1; }));
    ASSERT_NE(view().grid(), nullptr);
    EXPECT_EQ(view().grid()->itemModel().rowCount(), 1);
    EXPECT_FALSE(view().dropHighlight());
    // Flushes the area's deferred deletion before checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(childrenOf<EmptyFenceArea>().empty());
}

// A standalone area and grid of one size, painted for one fence, must match pixel for pixel, so
// the empty look is the same whichever widget shows it.
TEST_F(FenceContentTest, TheEmptyAreaPaintsWhatTheEmptyGridPaints) {
    EmptyFenceArea area(fence.id, fx.store);
    FenceGridView grid(fence.id, fx.store, fx.fileActions);
    area.resize(330, 270);
    grid.resize(330, 270);
    const QImage light = area.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The grid's viewport is grabbed, not the whole grid widget, and the size check below confirms
    // it matches the area.
    const QImage full = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(light.size(), full.size());
    EXPECT_EQ(light, full);
    int painted = 0;
    for (int y = 0; y < light.height(); ++y)
        for (int x = 0; x < light.width(); ++x)
            painted += qAlpha(light.pixel(x, y)) > 0 && qRed(light.pixel(x, y)) > 200;
    EXPECT_GT(painted, 50);  // the symbol and the text, in white
    EXPECT_EQ(area.accessibleName(), "Drag files here");
}

// Rolling up hides the empty area, and a grid made while rolled up also stays hidden until the
// fence rolls down.
TEST_F(FenceContentTest, RollingUpHidesWhicheverAreaThereIs) {
    open();
    ASSERT_NE(emptyArea(), nullptr);
    manager->controller(fence.id)->toggleCollapsed();
    test::drainEvents();
    EXPECT_TRUE(emptyArea()->isHidden());
    // A grid made while rolled up stays hidden, and shows when the fence rolls down.
    fx.store->addItemsBlocking({desktopFile("hidden.txt")}, fence.id, true);
    ASSERT_NE(view().grid(), nullptr);
    EXPECT_TRUE(view().grid()->isHidden());
    manager->controller(fence.id)->toggleCollapsed();
    test::drainEvents();
    EXPECT_FALSE(view().grid()->isHidden());
}

// The grid added after the area must not cover the grip.
TEST_F(FenceContentTest, TheResizeGripStaysAboveTheGridThatReplacedTheArea) {
    open();
    fx.store->addItemsBlocking({desktopFile("a.txt")}, fence.id, true);
    test::drainEvents();
    ASSERT_NE(view().grid(), nullptr);
    // The grip is 22 px square, inset 4 px from the corner, so with width w it spans w-26 to w-5;
    // a point 14 px in from each edge falls inside it.
    const QPoint corner(view().width() - 14, view().height() - 14);
    EXPECT_NE(dynamic_cast<ResizeGripHandle*>(view().childAt(corner)), nullptr);
}

// Pointer gestures on the empty area end there, as they do on the grid's empty space.
TEST_F(FenceContentTest, TheEmptyAreaTakesThePointersPresses) {
    // Left press and release, right press, and double click must all be accepted by the area, so
    // none reaches the widgets beneath it.
    open();
    EmptyFenceArea* area = emptyArea();
    ASSERT_NE(area, nullptr);
    const QPointF at = area->rect().center();
    for (const auto& [type, button] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                       {QEvent::MouseButtonRelease, Qt::LeftButton},
                                       {QEvent::MouseButtonPress, Qt::RightButton},
                                       {QEvent::MouseButtonDblClick, Qt::LeftButton}}) {
        // A release carries no held buttons; the other events hold the button they report.
        QMouseEvent event(type, at, area->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
        EXPECT_TRUE(event.isAccepted()) << int(type) << " " << int(button);
    }
}

}  // namespace
}  // namespace zandle
