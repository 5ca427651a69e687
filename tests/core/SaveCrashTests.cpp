// A process killed with SIGKILL while it saves must never leave fences.json unreadable, half
// written, or older than a save that had already finished.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

Uuid idFor(std::uint32_t save, std::uint32_t index) {
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(save >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(index >> (8 * i));
    }
    bytes[6] = 0x40 | (bytes[6] & 0x0F);
    bytes[8] = 0x80 | (bytes[8] & 0x3F);
    return Uuid(bytes);
}

// The settings of save number `save`, recognisable from globalIconSize alone. The number of
// snapshots changes from save to save, so the file grows and shrinks and a torn write shows.
AppSettings settingsFor(std::uint32_t save) {
    AppSettings settings;
    settings.globalIconSize = save;
    settings.launchAtLogin = save % 2 == 1;
    for (std::uint32_t i = 0; i < save % 23; ++i) {
        LayoutSnapshot snapshot;
        snapshot.id = idFor(save, i);
        snapshot.name = "快照 " + std::to_string(save) + "/" + std::to_string(i);
        snapshot.date = Date{} + std::chrono::seconds(1'700'000'000 + save);
        for (std::uint32_t f = 0; f < 3; ++f) {
            const Uuid fence = idFor(i, f);
            snapshot.frames[fence] = StoredRect(save, i, 200 + f, 140.5);
            snapshot.collapsed[fence] = (save + f) % 2 == 0;
            snapshot.zIndexes[fence] = static_cast<std::int64_t>(save) - f;
        }
        settings.layoutSnapshots.push_back(std::move(snapshot));
    }
    return settings;
}

// Runs in the forked child: opens a store on `directory` (threads start only now, after the
// fork) and saves a new version of the document forever, reporting each finished save.
[[noreturn]] void saveForever(const SystemFolders& folders, const Path& directory, int reportFd) {
    auto loop = std::make_shared<EventLoop>();
    auto store = FenceStore::create(loop, folders, directory);
    for (auto save = static_cast<std::uint32_t>(store->document().settings.globalIconSize) + 1;; ++save) {
        store->updateSettings([save](AppSettings& settings) { settings = settingsFor(save); });
        store->saveNow();
        store->waitForSaves();
        if (::write(reportFd, &save, sizeof save) != sizeof save) ::_exit(3);
    }
}

// Reads the child's reports until it is gone; returns the last save it finished, if any.
std::optional<std::uint32_t> drainReports(int fd, std::optional<std::uint32_t> last) {
    std::uint32_t save = 0;
    while (::read(fd, &save, sizeof save) == sizeof save) last = save;
    return last;
}

bool waitForFirstReport(int fd, std::uint32_t& save) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 10'000) != 1) return false;
    return ::read(fd, &save, sizeof save) == sizeof save;
}

TEST(SaveCrash, KilledSaverAlwaysLeavesTheLastFinishedDocument) {
    const test::TempFolder root;
    const SystemFolders folders{root / "data", root / "Desktop"};
    const Path directory = root / "data" / "Zandle";
    const Path file = directory / "fences.json";
    std::filesystem::create_directories(folders.desktop);

    constexpr unsigned seed = 20261213;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 15'000);
    std::uint32_t lastOnDisk = 0;

    for (int round = 0; round < 40; ++round) {
        const int delay = delayMicroseconds(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", killed " +
                     std::to_string(delay) + " µs after its first save");
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(report[0]);
            saveForever(folders, directory, report[1]);
        }
        ::close(report[1]);

        std::uint32_t firstSave = 0;
        const bool saved = waitForFirstReport(report[0], firstSave);
        if (saved) std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const auto lastFinished = drainReports(report[0], saved ? std::optional(firstSave) : std::nullopt);
        ::close(report[0]);
        ASSERT_TRUE(saved) << "the saver finished no save";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver stopped by itself";

        ASSERT_TRUE(std::filesystem::exists(file));
        const auto decoded = decodeDocument(test::readText(file));
        ASSERT_TRUE(decoded.document) << decoded.error.describe();
        const auto onDisk = static_cast<std::uint32_t>(decoded.document->settings.globalIconSize);
        EXPECT_EQ(decoded.document->settings, settingsFor(onDisk)) << "a mix of two saves";
        EXPECT_TRUE(decoded.document->fences.empty());
        // A save that returned is on disk; at most the one under way when the kill came is newer.
        EXPECT_GE(onDisk, *lastFinished);
        EXPECT_LE(onDisk, *lastFinished + 1);
        EXPECT_GT(onDisk, lastOnDisk) << "the saver did not go on from the document it loaded";
        lastOnDisk = onDisk;
    }

    // The next start finds a readable document (nothing set aside) and clears the temporaries
    // that killed saves left behind.
    auto loop = std::make_shared<EventLoop>();
    auto store = FenceStore::create(loop, folders, directory);
    EXPECT_EQ(store->document().settings, settingsFor(lastOnDisk));
    std::vector<std::string> leftovers;  // temporaries, or a document set aside as unreadable
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name != "fences.json" && name.find("fences.json") != std::string::npos) leftovers.push_back(name);
    }
    EXPECT_EQ(leftovers, std::vector<std::string>{});
}

}  // namespace
}  // namespace zandle
