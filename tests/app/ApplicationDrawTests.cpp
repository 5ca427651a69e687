/*
 * Drives the draw-a-fence flow end to end against a started application with fake desktop
 * services. The fixture supplies icon positions through a callback that reads a member. Because of
 * that, a test can place icons after launch and before it draws. The tests check four cases: a
 * drag over the overlay turns into a fence that takes in the icons it covers, creating a fence
 * ends the clean desktop, toggling the clean desktop cancels a drawing, and Escape cancels it
 * without side effects.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "Platform/KeyboardGrab/FakeKeyboardGrab.h"
#include "Zandle/Application.h"
#include "Zandle/Draw/DrawView.h"
#include "Zandle/Draw/FenceDrawController.h"
#include "Zandle/Fence/FenceManager.h"
#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

// A launched application on a 1440 x 900 screen beside a desktop file manager whose icon places the
// test sets (top-left origin, y down).
class ApplicationDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        std::filesystem::create_directories(home / "Desktop");
        test::FakeAppServices fake = test::fakeAppServices(home.path());
        desktopIcons = fake.desktopIcons;
        AppServices& services = fake.services;
        auto grab = std::make_unique<FakeKeyboardGrab>();
        // The fake's address is kept before ownership moves into the services, so tests can press
        // keys and read whether the grab is held.
        keyboard = grab.get();
        services.keyboardGrab = std::move(grab);
        // The lambda reads `positions` on every call, so values the test assigns after start are
        // what the draw sees.
        services.desktopIconPositions = [this] { return positions; };
        application = std::make_unique<Application>(std::move(services));
        application->start();
    }

    std::filesystem::path desktop() const { return home / "Desktop"; }
    // Returns the first fence with that title in document order, or null when none has it.
    const Fence* fenceTitled(const std::string& title) const {
        for (const Fence& f : application->store().document().fences)
            if (f.title == title) return &f;
        return nullptr;
    }

    test::TempFolder home;
    std::vector<DesktopIconPosition> positions;
    test::FakeDesktopIcons* desktopIcons = nullptr;
    FakeKeyboardGrab* keyboard = nullptr;
    std::unique_ptr<Application> application;
};

// Sends press, one move and release synchronously, with the left button held during the move, so
// the drag has finished when this returns.
void drag(QWidget* view, QPointF from, QPointF to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
}

// From the overlay to the fence: the drawn frame exactly, in front, and the two icons inside it
// (one of them just outside the drawn edge) moved into its storage; the one outside stays.
TEST_F(ApplicationDrawTest, ADrawnRectangleBecomesAFenceHoldingTheIconsInside) {
    // Each file holds its own name as its content.
    for (const char* name : {"report.pdf", "notes.txt", "far.txt"}) test::writeText(desktop() / name, name);
    positions = {{desktop() / "report.pdf", 120, 100},
                 {desktop() / "notes.txt", 325, 150},  // 5 right of the drawn edge
                 {desktop() / "far.txt", 600, 100}};
    application->drawController().begin();
    ASSERT_EQ(application->drawController().overlays().size(), 1u);
    // The drag spans (100, 50) to (320, 250) in top-left coordinates, a 220 x 200 rectangle.
    drag(application->drawController().overlays()[0], {100, 50}, {320, 250});
    EXPECT_FALSE(application->drawController().isActive());

    const Fence* fence = fenceTitled("New Fence");
    ASSERT_NE(fence, nullptr);
    const Uuid id = fence->id;
    // The stored frame is bottom-up: y = 900 - 250 = 650, the flip of the drag's lower edge on the
    // 900-high screen.
    EXPECT_EQ(fence->frame.rect(), (Rect{100, 650, 220, 200}));
    EXPECT_EQ(fence->tint, FenceTint::neutral);
    for (const Fence& other : application->store().document().fences) {
        if (other.id != id) {
            EXPECT_LT(other.zIndex, fence->zIndex);
        }
    }
    EXPECT_NE(application->manager()->controller(id), nullptr);

    FenceStore& store = application->store();
    // The icons reach the fence through the event loop, so the test waits until both items are
    // listed.
    ASSERT_TRUE(test::runEventsUntil([&] { return store.fence(id)->source.itemList()->size() == 2; }));
    const Path storage = store.itemsDirectory(id);
    std::vector<Path> paths;
    const Fence drawnFence = *store.fence(id);
    for (const FenceItem& item : *drawnFence.source.itemList()) paths.push_back(*store.resolvedURL(item));
    // Both files now resolve into the fence's own items directory, in this order; the icon at x =
    // 325 counts even though it lies beyond the drawn edge.
    EXPECT_EQ(paths, (std::vector<Path>{storage / "report.pdf", storage / "notes.txt"}));
    EXPECT_FALSE(std::filesystem::exists(desktop() / "report.pdf"));
    EXPECT_TRUE(std::filesystem::exists(desktop() / "far.txt"));
}

// Creating a fence ends the clean desktop and shows the fences again, but leaves the real desktop
// icons hidden and their setting on.
TEST_F(ApplicationDrawTest, DrawingLeavesTheCleanDesktopButNotTheIconSwitch) {
    application->toggleCleanDesktop();
    ASSERT_TRUE(application->store().document().settings.cleanModeActive);
    ASSERT_TRUE(desktopIcons->hidden);
    application->createFence({200, 200, 300, 200});
    const AppSettings& settings = application->store().document().settings;
    EXPECT_FALSE(settings.cleanModeActive);
    EXPECT_FALSE(settings.fencesHidden);
    EXPECT_FALSE(application->manager()->isHidden());
    EXPECT_TRUE(desktopIcons->hidden);
    EXPECT_TRUE(settings.hideRealDesktopIcons);
}

// Toggling the clean desktop mid-draw closes every overlay and releases the keyboard grab, and it
// still turns the clean desktop on.
TEST_F(ApplicationDrawTest, TogglingTheCleanDesktopWhileDrawingEndsTheDrawingWithoutAFence) {
    application->drawController().begin();
    ASSERT_TRUE(keyboard->held);
    application->toggleCleanDesktop();
    EXPECT_FALSE(application->drawController().isActive());
    EXPECT_TRUE(application->drawController().overlays().empty());
    EXPECT_FALSE(keyboard->held);
    EXPECT_TRUE(application->store().document().settings.cleanModeActive);
    EXPECT_EQ(fenceTitled("New Fence"), nullptr);
}

TEST_F(ApplicationDrawTest, EscapeMakesNoFence) {
    test::writeText(desktop() / "report.pdf", "r");
    positions = {{desktop() / "report.pdf", 120, 100}};
    application->drawController().begin();
    keyboard->pressEscape();
    EXPECT_FALSE(application->drawController().isActive());
    // Queued events are run so that a fence created late would still be caught.
    test::drainEvents();
    EXPECT_EQ(fenceTitled("New Fence"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(desktop() / "report.pdf"));
}

}  // namespace
}  // namespace zandle
