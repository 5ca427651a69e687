#include <gtest/gtest.h>

#include "Zandle/Application.h"
#include "Zandle/Fence/FenceManager.h"
#include "Zandle/Fence/FenceView.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

// Builds applications the way the program does, over a temporary home and fake services whose
// state the test can read after the application took ownership.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        std::filesystem::create_directories(home / "Desktop");
    }

    std::unique_ptr<Application> launch(bool iconsHidden = false) {
        return launchIn(home.path(), iconsHidden);
    }
    // An application over `folder` as its home; the fake pointers are then this one's.
    std::unique_ptr<Application> launchIn(const std::filesystem::path& folder, bool iconsHidden = false) {
        test::FakeAppServices fake = test::fakeAppServices(folder);
        fake.desktopIcons->hidden = iconsHidden;
        desktopIcons = fake.desktopIcons;
        screens = fake.screens;
        prompts = fake.prompts;
        fileManagerChanged = fake.services.desktopFileManagerChanged;
        AppServices& services = fake.services;
        auto application = std::make_unique<Application>(std::move(services));
        application->start();
        return application;
    }

    FenceDocument savedDocument() {
        auto decoded = decodeDocument(test::readText(home / "data" / "Zandle" / "fences.json"));
        return decoded.document.value_or(FenceDocument{});
    }

    test::TempFolder home;
    test::FakeDesktopIcons* desktopIcons = nullptr;
    test::FakeScreens* screens = nullptr;
    test::FakePrompts* prompts = nullptr;
    std::shared_ptr<Signal<>> fileManagerChanged;  // as the desktop shell tells it
};

TEST_F(ApplicationTest, FirstRunMakesOneBlueDesktopFenceAndSavesAtOnce) {
    {
        auto application = launch();
        application->store().waitForSaves();          // the write itself runs on the store's writer thread
        const FenceDocument saved = savedDocument();  // on disk without waiting for the debounce
        ASSERT_EQ(saved.fences.size(), 1u);
        const Fence& f = saved.fences[0];
        EXPECT_EQ(f.title, "Desktop");
        EXPECT_EQ(f.tint, FenceTint::blue);
        // 60 in from the right and 80 below the top of the visible frame (0, 0, 1440, 875).
        EXPECT_EQ(f.frame.rect(), (Rect{1440 - 60 - 400, 875 - 80 - 300, 400, 300}));
        EXPECT_TRUE(saved.settings.hasCompletedFirstRun);
        EXPECT_EQ(application->manager()->controllerCount(), 1u);
        application->shutdown();
    }
    auto second = launch();
    EXPECT_EQ(second->store().document().fences.size(), 1u);
    EXPECT_EQ(second->manager()->controllerCount(), 1u);
}

TEST_F(ApplicationTest, FirstRunFenceMirrorsTheDesktopFolder) {
    auto application = launch();
    FenceStore& store = application->store();
    ASSERT_TRUE(test::runEventsUntil([&] { return store.document().fences.at(0).source.isFolder(); }));
    EXPECT_EQ(store.document().fences[0].source.folderRef()->fallbackPath, (home / "Desktop").string());
}

TEST_F(ApplicationTest, NewEmptyFencesTakeTheNextFreeSpot) {
    auto application = launch();
    const Fence a = application->createCollectionFence("New Fence");
    const Fence b = application->createCollectionFence("New Fence");
    EXPECT_EQ(a.title, "New Fence");
    EXPECT_EQ(a.frame.rect().size(), (Size{360, 260}));
    EXPECT_NE(b.frame, a.frame);
    for (const Fence& other : application->store().document().fences) {  // brought to the front
        if (other.id != b.id) {
            EXPECT_LT(other.zIndex, application->store().fence(b.id)->zIndex);
        }
    }
    EXPECT_EQ(application->manager()->controllerCount(), 3u);
}

TEST_F(ApplicationTest, PortalFlowCancelledChangesNothingChosenCreatesAPortal) {
    auto application = launch();
    application->createPortalFenceFlow();
    EXPECT_EQ(application->store().document().fences.size(), 1u);
    EXPECT_EQ(prompts->folderPrompts, (std::vector<std::string>{"Create Portal"}));

    std::filesystem::create_directories(home / "Projects");
    prompts->folderAnswer = home / "Projects";
    application->createPortalFenceFlow();
    ASSERT_EQ(application->store().document().fences.size(), 2u);
    const Fence& portal = application->store().document().fences[1];
    EXPECT_EQ(portal.title, "Projects");
    const Uuid portalID = portal.id;
    EXPECT_TRUE(
        test::runEventsUntil([&] { return application->store().fence(portalID)->source.isFolder(); }));

    const Uuid desktopFence = application->store().document().fences[0].id;
    application->makePortal(desktopFence);
    EXPECT_EQ(prompts->folderPrompts.back(), "Use This Folder");
}

TEST_F(ApplicationTest, FolderChooserStartsInThePortalsCurrentFolder) {
    auto application = launch();
    const Uuid desktopPortal = application->store().document().fences[0].id;
    EXPECT_TRUE(
        test::runEventsUntil([&] { return application->store().fence(desktopPortal)->source.isFolder(); }));
    const Uuid collection = application->createCollectionFence("New Fence").id;

    application->createPortalFenceFlow();  // a new portal has no folder yet
    application->makePortal(collection);   // nor has a collection fence
    application->makePortal(desktopPortal);
    // A folder renamed since it was bound is found where it is now.
    std::filesystem::rename(home / "Desktop", home / "Schreibtisch");
    application->makePortal(desktopPortal);
    // A folder that is gone leaves the choice to the chooser (the Desktop).
    std::filesystem::remove(home / "Schreibtisch");
    application->makePortal(desktopPortal);

    EXPECT_EQ(prompts->folderStarts,
              (std::vector<std::optional<Path>>{std::nullopt, std::nullopt, home / "Desktop",
                                                home / "Schreibtisch", std::nullopt}));
}

TEST_F(ApplicationTest, DesktopIconsFollowTheSettingsAcrossQuitAndLaunch) {
    {
        auto application = launch();
        application->toggleRealDesktopIcons();
        EXPECT_TRUE(desktopIcons->hidden);
        EXPECT_TRUE(application->store().document().settings.hideRealDesktopIcons);
        application->shutdown();
        EXPECT_FALSE(desktopIcons->hidden);  // shown while Zandle is not running
    }
    auto again = launch();
    EXPECT_TRUE(desktopIcons->hidden);  // hidden again at launch
    again->toggleRealDesktopIcons();
    EXPECT_FALSE(desktopIcons->hidden);
    EXPECT_FALSE(again->store().document().settings.hideRealDesktopIcons);
}

TEST_F(ApplicationTest, AFileManagerThatStartsLaterGetsTheIconSetting) {
    auto application = launch();
    fileManagerChanged->emit();
    EXPECT_TRUE(desktopIcons->calls.empty()) << "icons shown: nothing to apply";

    application->toggleRealDesktopIcons();
    desktopIcons->hidden = false;  // a new file manager draws its icons
    desktopIcons->calls.clear();
    fileManagerChanged->emit();
    EXPECT_EQ(desktopIcons->calls, (std::vector<bool>{true}));
    EXPECT_TRUE(desktopIcons->hidden);
}

TEST_F(ApplicationTest, CleanDesktopHidesFencesAndIconsThenRestoresBoth) {
    auto application = launch();
    const Uuid id = application->store().document().fences[0].id;
    application->toggleCleanDesktop();
    EXPECT_TRUE(application->store().document().settings.fencesHidden);
    EXPECT_TRUE(desktopIcons->hidden);
    EXPECT_TRUE(application->manager()->isHidden());
    application->toggleCleanDesktop();
    EXPECT_FALSE(application->store().document().settings.fencesHidden);
    EXPECT_FALSE(desktopIcons->hidden);
    EXPECT_NE(application->manager()->controller(id), nullptr);
}

TEST_F(ApplicationTest, ScreenChangesClampLostFences) {
    auto application = launch();
    const Fence f = application->createCollectionFence("far");
    application->store().updateFence(f.id, [](Fence& x) { x.frame = StoredRect(5000, 5000, 360, 260); });
    screens->change();
    EXPECT_TRUE(application->store().fence(f.id)->frame.rect().intersects({0, 0, 1440, 900}));
}

// Two applications side by side: a fence's menu and a desktop shell reach the application they
// were given to, not whichever was made last.
TEST_F(ApplicationTest, FencesAndTheDesktopShellReachTheirOwnApplication) {
    auto first = launch();
    test::FakeDesktopIcons* firstIcons = desktopIcons;
    test::FakePrompts* firstPrompts = prompts;
    const std::shared_ptr<Signal<>> firstShell = fileManagerChanged;
    test::TempFolder otherHome;
    std::filesystem::create_directories(otherHome / "Desktop");
    auto second = launchIn(otherHome.path());
    ASSERT_NE(firstShell, fileManagerChanged);

    const auto run = [](Application& application, FenceCommand command) {
        FenceMenuEntry entry;
        entry.command = command;
        const Uuid fence = application.store().document().fences.at(0).id;
        application.manager()->controller(fence)->view().perform(entry);
    };
    run(*first, FenceCommand::openSettings);
    EXPECT_NE(first->settingsWindow(), nullptr);
    EXPECT_EQ(second->settingsWindow(), nullptr);
    run(*second, FenceCommand::makePortal);
    EXPECT_EQ(prompts->folderPrompts, std::vector<std::string>{"Use This Folder"});
    EXPECT_TRUE(firstPrompts->folderPrompts.empty());

    // Both hide the icons; a new file manager told to the first one reaches only the first one.
    for (Application* application : {first.get(), second.get()}) application->toggleRealDesktopIcons();
    for (test::FakeDesktopIcons* icons : {firstIcons, desktopIcons}) {
        icons->hidden = false;
        icons->calls.clear();
    }
    firstShell->emit();
    EXPECT_EQ(firstIcons->calls, std::vector<bool>{true});
    EXPECT_TRUE(desktopIcons->calls.empty());
}

}  // namespace
}  // namespace zandle
