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

#include "ZandleCore/Files/SafeMove.h"
#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/core/support/StoreFixture.h"

namespace {
std::atomic<int> refusedFlags{0};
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
            if (entry.path().filename().string().rfind("fences.json.unreadable-", 0) == 0)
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

}  // namespace
}  // namespace zandle
