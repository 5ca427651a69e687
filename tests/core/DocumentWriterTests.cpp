// Saves are written on one writer thread, in the order asked: with a slow disk a later save
// never lands before an earlier one, a save still waiting gives way to a newer one, and quitting
// (waitForSaves, or the store going away) waits for the last write.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/DocumentWriter.h"
#include "tests/core/support/StoreFixture.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;

// A write that holds the writer until the test lets it go, like a disk that takes its time.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    void enterAndWait() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    bool waitEntered() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [this] { return entered; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

struct Journal {
    std::mutex mutex;
    std::vector<int> written;
    void add(int n) {
        std::lock_guard lock(mutex);
        written.push_back(n);
    }
    std::vector<int> read() {
        std::lock_guard lock(mutex);
        return written;
    }
};

TEST(DocumentWriter, WritesInOrderAndANewerSaveReplacesOneStillWaiting) {
    Gate gate;
    Journal journal;
    DocumentWriter writer;
    writer.submit([&] {
        gate.enterAndWait();
        journal.add(1);
    });
    ASSERT_TRUE(gate.waitEntered());
    writer.submit([&] { journal.add(2); });
    writer.submit([&] { journal.add(3); });
    EXPECT_EQ(journal.read(), std::vector<int>{}) << "nothing may pass the write under way";
    gate.release();
    writer.waitUntilIdle();
    EXPECT_EQ(journal.read(), (std::vector<int>{1, 3}));
    EXPECT_EQ(writer.finishedCount(), 2u);
}

TEST(DocumentWriter, WaitingReturnsOnlyAfterTheLastWrite) {
    Gate gate;
    Journal journal;
    DocumentWriter writer;
    writer.submit([&] {
        gate.enterAndWait();
        journal.add(1);
    });
    ASSERT_TRUE(gate.waitEntered());
    writer.submit([&] { journal.add(2); });
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        writer.waitUntilIdle();
        returned = true;
    });
    std::this_thread::sleep_for(50ms);  // a wait that returned early would have done so by now
    EXPECT_FALSE(returned.load());
    gate.release();
    waiter.join();
    EXPECT_EQ(journal.read(), (std::vector<int>{1, 2}));
}

TEST(DocumentWriter, GoingAwayFinishesTheWriteUnderWayAndTheOneWaiting) {
    Gate gate;
    Journal journal;
    {
        DocumentWriter writer;
        writer.submit([&] {
            gate.enterAndWait();
            journal.add(1);
        });
        ASSERT_TRUE(gate.waitEntered());
        writer.submit([&] { journal.add(2); });
        std::thread opener([&] {
            std::this_thread::sleep_for(20ms);
            gate.release();
        });
        opener.detach();
    }
    EXPECT_EQ(journal.read(), (std::vector<int>{1, 2}));
}

double savedIconSize(const std::filesystem::path& file) {
    const auto decoded = decodeDocument(test::readText(file));
    return decoded.document ? decoded.document->settings.globalIconSize : 0;
}

TEST(DocumentWriter, TheFileEndsWithTheLastSaveAndTheStoreWaitsForItWhenItGoes) {
    test::StoreFixture f;
    FenceStore& store = f.open();
    for (std::uint32_t n = 1; n <= 50; ++n) {
        store.updateSettings([n](AppSettings& s) { s.globalIconSize = n; });
        store.saveNow();
    }
    store.waitForSaves();
    EXPECT_EQ(savedIconSize(f.directory / "fences.json"), 50);

    store.updateSettings([](AppSettings& s) { s.globalIconSize = 51; });
    store.saveNow();
    f.store.reset();  // as at quit: nothing waited for explicitly
    EXPECT_EQ(savedIconSize(f.directory / "fences.json"), 51);
}

TEST(DocumentWriter, SaveNowWritesTheDocumentAsItWasWhenAsked) {
    test::StoreFixture f;
    FenceStore& store = f.open();
    store.updateSettings([](AppSettings& s) { s.globalIconSize = 7; });
    store.saveNow();
    store.updateSettings([](AppSettings& s) { s.globalIconSize = 8; });  // not saved
    store.waitForSaves();
    EXPECT_EQ(savedIconSize(f.directory / "fences.json"), 7);
}

// Saving copies only the fences changed since the last save: after every kind of change, what
// reaches the disk is the whole document as it is.
TEST(DocumentWriter, EverySaveWritesTheWholeCurrentDocument) {
    test::StoreFixture f;
    FenceStore& store = f.open();
    const Fence a = store.addFence(test::makeFence("A", 3));
    const Fence b = store.addFence(test::makeFence("B", 1));
    test::writeText(f.root / "x.txt", "x");
    test::writeText(f.root / "y.txt", "y");
    std::filesystem::create_directories(f.root / "Mirrored");
    std::optional<Uuid> snapshot;
    const auto itemOf = [&](const Uuid& fenceID) {
        return store.fence(fenceID)->source.itemList()->front().id;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"move A", [&] { store.updateFence(a.id, [](Fence& x) { x.frame.x += 10; }); }},
        {"snapshot", [&] { snapshot = store.saveLayoutSnapshot("s").id; }},
        {"tint B", [&] { store.updateAppearance(b.id, 0.4, 30, true); }},
        {"raise B", [&] { store.bringToFront(b.id); }},
        {"add items to A",
         [&] {
             store.addItemsBlocking({f.root / "x.txt", f.root / "y.txt"}, a.id, true);
         }},
        {"reorder A", [&] { store.moveItem(a.id, itemOf(a.id), std::nullopt); }},
        {"remove an item of A", [&] { store.removeItem(itemOf(a.id), a.id, false); }},
        {"add C", [&] { store.addFence(test::makeFence("C", 0)); }},
        {"restore the snapshot", [&] { store.restoreLayoutSnapshot(*snapshot); }},
        {"settings", [&] { store.updateSettings([](AppSettings& s) { s.globalIconSize = 96; }); }},
        {"clean desktop", [&] { store.toggleCleanDesktop(); }},
        {"B becomes a portal", [&] { store.makePortalBlocking(b.id, f.root / "Mirrored"); }},
        {"remove A", [&] { store.removeFenceKeepingFiles(a.id); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        store.saveNow();
        store.waitForSaves();
        const auto saved = decodeDocument(test::readText(f.directory / "fences.json"));
        ASSERT_TRUE(saved.document);
        // Through the file format both ways, which keeps dates to the second.
        EXPECT_EQ(*saved.document, *decodeDocument(*encodeDocument(store.document())).document);
    }
}

}  // namespace
}  // namespace zandle
