// On file systems that answer renameat2's flags with EINVAL (NFS, some FUSE ones) nothing may be
// blocked for good. This test program replaces renameat2 for everything linked into it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/core/support/StoreFixture.h"

namespace {
std::atomic<int> refusedFlags{0};
// While set, another program saves a new version over any name outside a move's hidden work
// folders just before it is unlinked, and the name is recorded.
std::atomic<bool> savingOverUnlinkedNames{false};
std::vector<std::string> unlinkedNames;
}  // namespace

extern "C" int unlink(const char* path) noexcept {
    if (savingOverUnlinkedNames && std::string_view(path).find("/.zandle-") == std::string_view::npos) {
        unlinkedNames.emplace_back(path);
        const std::string temporary = std::string(path) + ".saving";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, "saved", 5);
            ::close(fd);
            ::syscall(SYS_renameat2, AT_FDCWD, temporary.c_str(), AT_FDCWD, path, 0u);
        }
    }
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

// Like such a file system: any flag is refused, a plain rename works.
extern "C" int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath,
                         unsigned int flags) noexcept {
    if (flags != 0) {
        ++refusedFlags;
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, oldDir, oldPath, newDir, newPath, 0u));
}

namespace zandle {
namespace {

namespace fs = std::filesystem;

struct Unreadable {
    const char* name;
    std::function<void(const fs::path& file)> make;
    std::function<bool(const fs::path& setAside)> isTheOldOne;
};

TEST(NoRenameFlags, UnreadableDocumentIsStillSetAsideAndSavesGoOn) {
    const std::vector<Unreadable> cases = {
        {"malformed JSON", [](const fs::path& f) { test::writeText(f, "{ not json"); },
         [](const fs::path& p) { return test::readText(p) == "{ not json"; }},
        {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"link to a folder", [](const fs::path& f) { fs::create_directory_symlink("/", f); },
         [](const fs::path& p) { return fs::is_symlink(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::StoreFixture f;
        const fs::path file = f.directory / "fences.json";
        c.make(file);
        auto& store = f.open();
        refusedFlags = 0;
        store.addFence(test::makeFence("kept"));
        store.saveNow();
        store.waitForSaves();
        EXPECT_GT(refusedFlags.load(), 0) << "the flags were never asked for";

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(f.directory))
            if (entry.path().filename().string().starts_with("fences.json.unreadable-"))
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(c.isTheOldOne(aside[0]));
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        const auto decoded = decodeDocument(test::readText(file));
        ASSERT_TRUE(decoded.document);
        ASSERT_EQ(decoded.document->fences.size(), 1u);
        EXPECT_EQ(decoded.document->fences[0].title, "kept");
    }
}

// The same fallback keeps moves from replacing what stands at the target.
TEST(NoRenameFlags, MovesStillNeverReplace) {
    test::TempFolder folder;
    test::writeText(folder / "a.txt", "A");
    test::writeText(folder / "b.txt", "B");
    fs::create_directories(folder / "dir");
    fs::create_directories(folder / "emptyTarget");
    refusedFlags = 0;
    const auto taken = SafeMove::moveItem(folder / "a.txt", folder / "b.txt");
    EXPECT_TRUE(taken && taken->code == EEXIST);
    const auto takenFolder = SafeMove::moveItem(folder / "dir", folder / "emptyTarget");
    EXPECT_TRUE(takenFolder && takenFolder->code == EEXIST);
    EXPECT_FALSE(SafeMove::moveItem(folder / "a.txt", folder / "c.txt"));
    EXPECT_GT(refusedFlags.load(), 0);
    EXPECT_EQ(test::readText(folder / "b.txt"), "B");
    EXPECT_EQ(test::readText(folder / "c.txt"), "A");
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

// Across file systems the source leaves its names only by rename into the move's own folders:
// a removal by name would take a file saved over that name meanwhile.
TEST(NoRenameFlags, CrossDeviceMovesNeverRemoveASourceByItsName) {
    test::TempFolder disk;
    test::TempFolder memory("/dev/shm");
    test::writeText(disk / "file.txt", "file");
    test::writeText(disk / "tree" / "a.txt", "a");
    test::writeText(disk / "tree" / "sub" / "b.txt", "b");
    refusedFlags = 0;
    unlinkedNames.clear();
    savingOverUnlinkedNames = true;
    const auto file = SafeMove::moveItem(disk / "file.txt", memory / "file.txt");
    const auto tree = SafeMove::moveItem(disk / "tree", memory / "tree");
    savingOverUnlinkedNames = false;
    EXPECT_GT(refusedFlags.load(), 0);
    EXPECT_EQ(unlinkedNames, std::vector<std::string>{});
    EXPECT_FALSE(file) << file->description;
    EXPECT_FALSE(tree) << tree->description;
    EXPECT_EQ(test::readText(memory / "file.txt"), "file");
    EXPECT_EQ(test::readText(memory / "tree" / "a.txt"), "a");
    EXPECT_EQ(test::readText(memory / "tree" / "sub" / "b.txt"), "b");
    EXPECT_FALSE(SafeMove::entryExists(disk / "file.txt"));
    EXPECT_FALSE(SafeMove::entryExists(disk / "tree"));
}

}  // namespace
}  // namespace zandle
