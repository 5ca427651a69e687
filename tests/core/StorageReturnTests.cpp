// Files going back from storage folders to the Desktop: never hidden, never someone else's, and
// found again after a crash.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>
#include <thread>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

// Hidden work folders of moves anywhere under `root`.
std::vector<fs::path> workFoldersUnder(const fs::path& root) {
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (error) break;
        if (SafeMove::isWorkFolderName(it->path().filename().string())) found.push_back(it->path());
    }
    return found;
}

// Every entry directly in `folder`, hidden ones included.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// Saves, closes the store and opens it again on the same folders, as a quit and a new launch do.
void restart(StoreHarness& h) {
    h.store->saveNow();
    h.store->waitForSaves();
    h.drain();
    h.store.reset();
    h.store = FenceStore::create(h.loop, SystemFolders{h.data, h.desktop}, h.data / "Zandle");
    h.store->recoverStrandedStorage();
    h.drain();
}

}  // namespace

// The Desktop cannot take the file back: the item stays, and so does its file in storage.
TEST(StorageReturn, ItemWhoseFileCannotGoBackStaysInTheFence) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path& desktop)>>> cases = {
        {"Desktop is a plain file",
         [](const fs::path& d) {
             fs::remove_all(d);
             writeText(d, "not a folder");
         }},
        {"Desktop's parent is a plain file",
         [](const fs::path& d) {
             fs::remove_all(d.parent_path());
             writeText(d.parent_path(), "not a folder");
         }},
    };
    for (const auto& [name, breakDesktop] : cases) {
        SCOPED_TRACE(name);
        TempFolder root;
        const fs::path desktop = root / "home" / "Desktop";
        fs::create_directories(desktop);
        StoreHarness h;
        h.store = FenceStore::create(h.loop, SystemFolders{h.data, desktop}, h.data / "Zandle");
        const Fence fence = h.addCollection();
        writeText(desktop / "report.pdf", "mine");
        h.store->addItemsBlocking({desktop / "report.pdf"}, fence.id, true);
        ASSERT_EQ(h.items(fence.id).size(), 1u);
        const fs::path stored = h.store->itemsDirectory(fence.id) / "report.pdf";
        ASSERT_EQ(readText(stored), "mine");

        breakDesktop(desktop);
        h.store->removeItem(h.items(fence.id)[0].id, fence.id, true);
        h.drain();
        ASSERT_EQ(h.items(fence.id).size(), 1u) << "the item went although its file could not";
        EXPECT_EQ(h.store->resolvedURL(h.items(fence.id)[0]), stored);
        EXPECT_EQ(readText(stored), "mine");
    }
}

// Whatever a link at FencedItems or at a storage folder points to is not the fence's: removing the
// fence must not carry it onto the Desktop.
TEST(StorageReturn, RemovingAFenceNeverFollowsALinkedStorageFolder) {
    for (const bool linkTheRoot : {false, true}) {
        SCOPED_TRACE(linkTheRoot ? "FencedItems is a link" : "the storage folder is a link");
        StoreHarness h;
        const Fence fence = h.addCollection();
        TempFolder elsewhere;
        writeText(elsewhere / fence.id.toString() / "precious.txt", "not ours");
        const fs::path storage = h.store->itemsDirectory(fence.id);
        if (linkTheRoot) {
            fs::remove_all(storage.parent_path());
            fs::create_directory_symlink(elsewhere.path(), storage.parent_path());
        } else {
            fs::remove_all(storage);
            fs::create_directory_symlink(elsewhere / fence.id.toString(), storage);
        }
        h.store->removeFence(fence.id);
        h.drain();
        EXPECT_EQ(readText(elsewhere / fence.id.toString() / "precious.txt"), "not ours");
        EXPECT_TRUE(fs::is_empty(h.desktop));
    }
}

// At start-up a storage folder marked for return that no fence owns goes back to the Desktop, and
// its marker goes with it; the storage of fences that exist, and anything in FencedItems that is
// not a storage folder, stay.
TEST(StorageReturn, StrandedStorageIsReturnedAtStartUp) {
    StoreHarness h;
    const Fence kept = h.addCollection("kept");
    writeText(h.desktop / "mine.txt", "kept fence's");
    h.store->addItemsBlocking({h.desktop / "mine.txt"}, kept.id, true);
    const fs::path root = h.data / "Zandle" / "FencedItems";
    // A removal cut short after it was saved: the folder is marked and has no fence.
    const Fence removed = h.addCollection("removed");
    ASSERT_TRUE(h.store->markStorageForReturn(removed.id));
    h.store->removeFenceKeepingFiles(removed.id);
    const std::string orphan = removed.id.toString();
    writeText(root / orphan / "report.pdf", "stranded");
    writeText(root / orphan / "Photos" / "one.jpg", "photo");
    writeText(root / orphan / ".hidden", "hidden too");
    writeText(root / orphan / ".zandle-move-abcdef" / "report.pdf", "a partial copy");
    writeText(root / "notes" / "n.txt", "not a storage folder");
    writeText(h.desktop / "report.pdf", "already on the Desktop");
    writeText(h.desktop / ".zandle-move-123456" / "big.iso", "a partial copy");

    h.store->recoverStrandedStorage();
    h.drain();
    EXPECT_EQ(readText(h.desktop / "report.pdf"), "already on the Desktop");
    EXPECT_EQ(readText(h.desktop / "report 2.pdf"), "stranded");
    EXPECT_EQ(readText(h.desktop / "Photos" / "one.jpg"), "photo");
    EXPECT_EQ(readText(h.desktop / ".hidden"), "hidden too");
    EXPECT_FALSE(entryExists(root / orphan));
    EXPECT_EQ(readText(root / kept.id.toString() / "mine.txt"), "kept fence's");
    EXPECT_EQ(readText(root / "notes" / "n.txt"), "not a storage folder");
    EXPECT_EQ(namesIn(root), (std::set<std::string>{kept.id.toString(), "notes"}));
    EXPECT_EQ(workFoldersUnder(h.root.path()), std::vector<fs::path>{});
}

// What the next start does with a fence's storage folder depends on how far its removal got: a
// folder kept by choice stays as it is, a marked one without its fence goes back to the Desktop,
// and a marked one whose fence was never removed stays that fence's storage, unmarked.
TEST(StorageReturn, RestartReturnsOnlyStorageMarkedForReturn) {
    struct Case {
        const char* name;
        bool marked;         // removeFence's first step was done
        bool recordRemoved;  // the saved document no longer has the fence
        bool returned;       // the files are expected back on the Desktop
    };
    const Case cases[] = {
        {"removed keeping its files", false, true, false},
        {"marked and removed, files not yet back", true, true, true},
        {"marked, the removal never saved", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        const Fence fence = h.addCollection();
        writeText(h.desktop / "a.txt", "a");
        writeText(h.desktop / "Photos" / "one.jpg", "photo");
        h.store->addItemsBlocking({h.desktop / "a.txt", h.desktop / "Photos"}, fence.id, true);
        const fs::path storage = h.store->itemsDirectory(fence.id);
        const fs::path root = storage.parent_path();
        ASSERT_EQ(namesIn(storage), (std::set<std::string>{"Photos", "a.txt"}));
        ASSERT_EQ(namesIn(h.desktop), std::set<std::string>{});
        if (c.marked) {
            ASSERT_TRUE(h.store->markStorageForReturn(fence.id));
        }
        if (c.recordRemoved) h.store->removeFenceKeepingFiles(fence.id);

        restart(h);
        EXPECT_EQ(h.store->fence(fence.id).has_value(), !c.recordRemoved);
        if (c.returned) {
            EXPECT_EQ(readText(h.desktop / "a.txt"), "a");
            EXPECT_EQ(readText(h.desktop / "Photos" / "one.jpg"), "photo");
            EXPECT_EQ(namesIn(root), std::set<std::string>{}) << "the folder or its marker stayed";
            continue;
        }
        EXPECT_EQ(namesIn(h.desktop), std::set<std::string>{});
        EXPECT_EQ(readText(storage / "a.txt"), "a");
        EXPECT_EQ(readText(storage / "Photos" / "one.jpg"), "photo");
        EXPECT_EQ(namesIn(root), std::set<std::string>{fence.id.toString()}) << "a marker stayed";
        if (c.recordRemoved) continue;

        // Still the fence's storage; and removing it keeping its files later is not undone by a
        // marker left over from before.
        h.store->reconcileManagedStorage(fence.id);
        h.drain();
        const auto names = h.names(fence.id);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
                  (std::set<std::string>{"Photos", "a.txt"}));
        h.store->removeFenceKeepingFiles(fence.id);
        restart(h);
        EXPECT_EQ(readText(storage / "a.txt"), "a");
        EXPECT_EQ(namesIn(h.desktop), std::set<std::string>{});
    }
}

namespace {

std::string bigContent(int index, std::size_t size) {
    std::string text = "file " + std::to_string(index) + "\n";
    text.resize(size, static_cast<char>('a' + index % 26));
    return text;
}

// Every file reachable by a user: directly on the Desktop (visible), or where an item of a fence
// in the document leads. Content → how often.
std::map<std::string, int> reachable(const FenceStore& store, const fs::path& desktop) {
    std::map<std::string, int> found;
    for (const auto& entry : fs::directory_iterator(desktop))
        if (entry.path().filename().string().front() != '.' && entry.is_regular_file())
            ++found[readText(entry.path())];
    for (const auto& fence : store.document().fences)
        if (const auto* items = fence.source.itemList())
            for (const auto& item : *items)
                if (auto url = BookmarkResolver::resolve(item.bookmark);
                    url && url->parent_path() != desktop && fs::is_regular_file(*url))
                    ++found[readText(*url)];
    return found;
}

}  // namespace

// removeFence killed at random moments while its files cross to a Desktop on tmpfs: after the
// next start every file can be reached, and no work folder of a move is left.
TEST(StorageReturn, KilledRemoveFenceLeavesNoFileUnreachable) {
    constexpr unsigned seed = 20261213;
    std::mt19937 random(seed);
    for (int round = 0; round < 12; ++round) {
        const int delay = std::uniform_int_distribution<int>(0, 40'000)(random);
        const bool savedAtOnce = round % 2 == 0;
        SCOPED_TRACE("round " + std::to_string(round) + ", killed " + std::to_string(delay) + " µs in");
        TempFolder desktopRoot("/dev/shm");
        const fs::path desktop = desktopRoot / "Desktop";
        fs::create_directories(desktop);
        StoreHarness h;
        h.store = FenceStore::create(h.loop, SystemFolders{h.data, desktop}, h.data / "Zandle");
        const Fence fence = h.addCollection();
        std::set<std::string> contents;
        for (int i = 0; i < 8; ++i) {
            const std::string content = bigContent(i, (1 + i % 4) << 20);
            writeText(desktop / ("file" + std::to_string(i) + ".bin"), content);
            contents.insert(content);
            h.store->addItemsBlocking({desktop / ("file" + std::to_string(i) + ".bin")}, fence.id, true);
        }
        h.store->saveNow();
        h.store->waitForSaves();
        h.store->ioQueue().waitUntilIdle();
        h.store.reset();

        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(report[0]);
            auto loop = std::make_shared<EventLoop>();
            auto store = FenceStore::create(loop, SystemFolders{h.data, desktop}, h.data / "Zandle");
            store->removeFence(fence.id);
            if (savedAtOnce) {
                store->saveNow();
                store->waitForSaves();
            }
            const char started = 1;
            if (::write(report[1], &started, 1) != 1) ::_exit(3);
            loop->runFor(std::chrono::seconds(30));
            ::_exit(0);
        }
        ::close(report[1]);
        pollfd readable{report[0], POLLIN, 0};
        ASSERT_EQ(::poll(&readable, 1, 10'000), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(report[0]);

        h.store = FenceStore::create(h.loop, SystemFolders{h.data, desktop}, h.data / "Zandle");
        h.store->recoverStrandedStorage();
        h.drain();
        const auto found = reachable(*h.store, desktop);
        for (const auto& content : contents)
            EXPECT_TRUE(found.count(content))
                << content.substr(0, content.find('\n')) << " cannot be reached";
        EXPECT_EQ(workFoldersUnder(desktopRoot.path()), std::vector<fs::path>{});
        EXPECT_EQ(workFoldersUnder(h.data), std::vector<fs::path>{});
        if (!h.store->fence(fence.id)) {
            // The fence is gone from the document: nothing of it may stay in storage, its
            // marker included.
            EXPECT_EQ(namesIn(h.data / "Zandle" / "FencedItems"), std::set<std::string>{});
        } else {
            // The removal was never saved: the folder stays the fence's storage, unmarked.
            const auto names = namesIn(h.data / "Zandle" / "FencedItems");
            EXPECT_TRUE(names.empty() || names == std::set<std::string>{fence.id.toString()});
        }
    }
}
