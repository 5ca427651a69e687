// A file that reached a fence's storage folder while Zandle was not running (the process died
// between an add's move and the debounced save) is shown in its fence after the next start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZandleCore/Model/DocumentJson.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

// In the forked child (no threads exist before the fork): make the fence, save it, add the
// file (it moves into storage at once), and die before the debounced save.
[[noreturn]] void addThenDie(const SystemFolders& folders, const Path& directory, const Fence& fence,
                             const Path& file) {
    auto loop = std::make_shared<EventLoop>();
    auto store = FenceStore::create(loop, folders, directory);
    store->addFence(fence);
    store->saveNow();
    store->waitForSaves();
    store->addItemsBlocking({file}, fence.id, true);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
}

}  // namespace

TEST(StartupReconcile, AFileMovedInJustBeforeACrashIsShownAfterRestart) {
    TempFolder root;
    const SystemFolders folders{root / "data", root / "Desktop"};
    const Path directory = root / "data" / "Zandle";
    writeText(folders.desktop / "report.pdf", "pdf");
    const Fence fence = collectionFence("收件");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) addThenDie(folders, directory, fence, folders.desktop / "report.pdf");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child did not get as far as the add";

    // What the crash left: the file in storage, a document that does not know it.
    const Path stored = directory / "FencedItems" / fence.id.toString() / "report.pdf";
    ASSERT_TRUE(entryExists(stored));
    EXPECT_FALSE(entryExists(folders.desktop / "report.pdf"));
    const auto saved = decodeDocument(readText(directory / "fences.json")).document;
    ASSERT_TRUE(saved && saved->fences.size() == 1);
    ASSERT_TRUE(saved->fences[0].source.itemList() && saved->fences[0].source.itemList()->empty());

    auto loop = std::make_shared<EventLoop>();
    auto store = FenceStore::create(loop, folders, directory);
    store->startWatchingAllPortals();
    const auto shown = [&] {
        std::vector<std::string> names;
        for (const auto& item : store->visibleItems(*store->fence(fence.id)))
            names.push_back(store->resolvedName(item) + (item.managed ? " (managed)" : ""));
        return names;
    };
    EXPECT_TRUE(
        loop->runUntil([&] { return shown() == std::vector<std::string>{"report.pdf (managed)"}; }, 10s));
    store->saveNow();
    store->waitForSaves();
    const auto resaved = decodeDocument(readText(directory / "fences.json")).document;
    ASSERT_TRUE(resaved && resaved->fences.size() == 1);
    EXPECT_EQ(resaved->fences[0].source.itemList()->size(), 1u);
    store->ioQueue().waitUntilIdle();
}
