#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include "Zandle/FenceManager.h"
#include "Zandle/FencePanel.h"
#include "Zandle/FenceView.h"
#include "Zandle/FenceWindowController.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle {
namespace {

class FenceViewTest : public ::testing::Test {
protected:
    test::StoreFixture fx;
    Fence fence = fx.addFence({100, 100, 300, 200}, "Old");
    FenceManager manager{fx.services()};

    FenceView& view() { return manager.controller(fence.id)->view(); }
    Fence stored() { return *fx.store->fence(fence.id); }
    void press(QWidget& target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&target, &down);
    }
    QWidget& titleField() { return *view().findChild<QLineEdit*>(); }
};

TEST_F(FenceViewTest, RenameCommitsTrimmedTextAndKeepsTheOldTitleWhenEmpty) {
    struct Case {
        QString typed;
        std::string expected;
    };
    const Case cases[] = {{"  新名字  ", "新名字"}, {" \t ", "新名字"}, {"Plain", "Plain"}};
    for (const Case& c : cases) {
        view().startRename();
        EXPECT_TRUE(view().isRenaming());
        EXPECT_TRUE(manager.controller(fence.id)->panel().allowKeyStatus());
        view().setDraftTitle(c.typed);
        press(titleField(), Qt::Key_Return);
        EXPECT_FALSE(view().isRenaming());
        EXPECT_FALSE(manager.controller(fence.id)->panel().allowKeyStatus());
        EXPECT_EQ(stored().title, c.expected) << c.typed.toStdString();
    }
}

TEST_F(FenceViewTest, EscapeCancelsAndLosingFocusDoesNothing) {
    view().startRename();
    view().setDraftTitle("Draft");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&titleField(), &out);
    EXPECT_TRUE(view().isRenaming());
    EXPECT_EQ(view().draftTitle(), "Draft");
    press(titleField(), Qt::Key_Escape);
    EXPECT_FALSE(view().isRenaming());
    EXPECT_FALSE(manager.controller(fence.id)->panel().allowKeyStatus());
    EXPECT_EQ(stored().title, "Old");
}

TEST_F(FenceViewTest, MenuEntriesChangeTheFence) {
    const auto run = [&](const std::string& path) {
        // Finds the entry by its labels, "外观/圆角/大", and runs it.
        std::vector<FenceMenuEntry> entries = buildFenceMenu(stored(), fx.store->document().settings);
        std::string rest = path;
        while (true) {
            const auto slash = rest.find('/');
            const std::string label = rest.substr(0, slash);
            auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.label == label; });
            ASSERT_NE(it, entries.end()) << path;
            if (slash == std::string::npos) {
                view().perform(*it);
                return;
            }
            rest = rest.substr(slash + 1);
            entries = it->children;
        }
    };
    run("图标大小/96 pt");
    run("排序方式/按名称");
    run("玻璃配色/琥珀");
    run("外观/圆角/大");
    run("外观/不透明度/清透");
    run("外观/通透玻璃");
    const Fence f = stored();
    EXPECT_EQ(f.iconSize, 96);
    EXPECT_EQ(f.sortOrder, FenceSortOrder::name);
    EXPECT_EQ(f.tint, FenceTint::amber);
    EXPECT_EQ(f.cornerRadius, 30);
    EXPECT_EQ(f.opacity, 0.35);
    EXPECT_TRUE(f.clearGlass);
    run("外观/磨砂玻璃");
    EXPECT_FALSE(stored().clearGlass);

    run("卷起");
    EXPECT_TRUE(stored().collapsed);
    run("展开");
    EXPECT_FALSE(stored().collapsed);
}

TEST_F(FenceViewTest, DeletingWithoutStoredFilesAsksNothing) {
    view().confirmDelete();
    EXPECT_FALSE(fx.store->fence(fence.id));
    EXPECT_TRUE(fx.prompts.deleteQuestions.empty());
    test::drainEvents();
    EXPECT_EQ(manager.controllerCount(), 0u);
}

TEST_F(FenceViewTest, DeletingWithStoredFilesAsksWithTheCount) {
    std::vector<Url> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        files.push_back(fx.folder / "Desktop" / name);
        test::writeText(files.back(), name);
    }
    fx.store->addItemsBlocking(files, fence.id, true);
    ASSERT_EQ(fx.store->visibleItems(stored()).size(), 3u);

    fx.prompts.deleteAnswer = Prompts::DeleteChoice::cancel;
    view().confirmDelete();
    ASSERT_EQ(fx.prompts.deleteQuestions.size(), 1u);
    EXPECT_EQ(fx.prompts.deleteQuestions[0].first, "删除「Old」？");
    EXPECT_EQ(fx.prompts.deleteQuestions[0].second, "围栏里收纳了 3 个文件，删除后如何处理？");
    EXPECT_TRUE(fx.store->fence(fence.id));

    fx.prompts.deleteAnswer = Prompts::DeleteChoice::keepFiles;
    view().confirmDelete();
    EXPECT_FALSE(fx.store->fence(fence.id));
    EXPECT_TRUE(std::filesystem::exists(fx.store->itemsDirectory(fence.id) / "a.txt"));
    test::drainEvents();
}

TEST_F(FenceViewTest, TheMenuLeavesNoNestedLoopAndDeletesItselfOnClose) {
    QPointer<QMenu> menu = view().makeFenceMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    EXPECT_TRUE(titles.contains("删除围栏"));
    menu->popup(QPoint(0, 0));
    menu->close();
    EXPECT_TRUE(test::runEventsUntil([&] { return menu.isNull(); }));
}

}  // namespace
}  // namespace zandle
