#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ZandleCore/Files/SafeMove.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

const fs::path shm = "/dev/shm";

struct stat statOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

void setTimes(const fs::path& path, time_t seconds, long nanos) {
    const timespec times[2] = {{seconds - 100, nanos}, {seconds, nanos}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

void expectSameMetadata(const struct stat& before, const fs::path& path) {
    const struct stat after = statOf(path);
    EXPECT_EQ(before.st_mode, after.st_mode) << path;
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec) << path;
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec) << path;
}

bool noStagingLeft(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".zandle-move-", 0) == 0) return false;
    return true;
}

bool isPosix(const std::optional<FileError>& error, int code) {
    return error && error->domain == "posix" && error->code == code;
}

}  // namespace

TEST(SafeMove, MovesWithinAFileSystem) {
    TempFolder folder;
    writeText(folder / "a.txt", "A");
    EXPECT_FALSE(SafeMove::moveItem(folder / "a.txt", folder / "b.txt"));
    EXPECT_FALSE(entryExists(folder / "a.txt"));
    EXPECT_EQ(readText(folder / "b.txt"), "A");
}

TEST(SafeMove, NeverReplacesAnExistingEntry) {
    TempFolder folder;
    writeText(folder / "a.txt", "A");
    writeText(folder / "b.txt", "B");
    fs::create_directories(folder / "dir");
    fs::create_directories(folder / "emptyTarget");
    fs::create_directories(folder / "emptySource");
    EXPECT_TRUE(isPosix(SafeMove::moveItem(folder / "a.txt", folder / "b.txt"), EEXIST));
    EXPECT_TRUE(isPosix(SafeMove::moveItem(folder / "emptySource", folder / "emptyTarget"), EEXIST));
    EXPECT_EQ(readText(folder / "a.txt"), "A");
    EXPECT_EQ(readText(folder / "b.txt"), "B");
    EXPECT_TRUE(fs::is_directory(folder / "emptySource"));
}

TEST(SafeMove, MissingSourceFails) {
    TempFolder folder;
    EXPECT_TRUE(isPosix(SafeMove::moveItem(folder / "missing", folder / "b"), ENOENT));
}

TEST(SafeMove, FolderIntoItselfFailsAndStays) {
    TempFolder folder;
    writeText(folder / "dir" / "x.txt", "x");
    EXPECT_TRUE(SafeMove::moveItem(folder / "dir", folder / "dir" / "inner"));
    EXPECT_EQ(readText(folder / "dir" / "x.txt"), "x");
}

// The entry appears at the target after the move's check and before its final step.
TEST(SafeMove, EntryAppearingDuringTheMoveIsNotOverwritten) {
    for (const fs::path& parent : {fs::temp_directory_path(), shm}) {
        TempFolder source;  // on the disk
        TempFolder target(parent);
        writeText(source / "a.txt", "mine");
        SafeMove::Options options;
        options.beforeCommit = [&](const fs::path& t) { writeText(t, "theirs"); };
        const auto error = SafeMove::moveItem(source / "a.txt", target / "a.txt", options);
        EXPECT_TRUE(isPosix(error, EEXIST)) << parent;
        EXPECT_EQ(readText(target / "a.txt"), "theirs") << parent;
        EXPECT_EQ(readText(source / "a.txt"), "mine") << parent;
        EXPECT_TRUE(noStagingLeft(target.path()));
    }
}

TEST(SafeMove, MoveIntoFolderTakesTheNextFreeNameWhenOneAppearsDuringTheMove) {
    TempFolder source;
    TempFolder target(shm);
    writeText(source / "a.txt", "mine");
    int calls = 0;
    SafeMove::Options options;
    options.beforeCommit = [&](const fs::path& t) {
        if (calls++ == 0) writeText(t, "theirs");
    };
    FileError error;
    const auto moved = SafeMove::moveIntoFolder(source / "a.txt", target.path(), error, options);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, target / "a 2.txt");
    EXPECT_EQ(readText(target / "a.txt"), "theirs");
    EXPECT_EQ(readText(target / "a 2.txt"), "mine");
    EXPECT_FALSE(entryExists(source / "a.txt"));
}

struct NameCase {
    std::vector<std::string> taken;
    std::string moved;
    bool folder;
    std::string expected;
};

TEST(SafeMove, MoveIntoFolderPicksFreeNames) {
    const std::vector<NameCase> cases = {
        {{}, "report.pdf", false, "report.pdf"},
        {{"report.pdf"}, "report.pdf", false, "report 2.pdf"},
        {{"report.pdf", "report 2.pdf"}, "report.pdf", false, "report 3.pdf"},
        {{"archive.tar.gz"}, "archive.tar.gz", false, "archive.tar 2.gz"},
        {{"Photos"}, "Photos", true, "Photos 2"},
        {{"Makefile"}, "Makefile", false, "Makefile 2"},
    };
    for (const auto& c : cases) {
        TempFolder source;
        TempFolder target;
        for (const auto& name : c.taken) writeText(target / name, "taken");
        if (c.folder)
            writeText(source / c.moved / "inside.txt", "in");
        else
            writeText(source / c.moved, "new");
        FileError error;
        const auto moved = SafeMove::moveIntoFolder(source / c.moved, target.path(), error);
        ASSERT_TRUE(moved) << c.moved << ": " << error.description;
        EXPECT_EQ(moved->filename().string(), c.expected);
        for (const auto& name : c.taken) EXPECT_EQ(readText(target / name), "taken");
    }
}

// tmpfs → disk → tmpfs: content, mode and modification time survive; no source is left.
TEST(SafeMove, CrossDeviceRoundTripKeepsContentModeAndTimes) {
    TempFolder memory(shm);
    TempFolder disk;
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(memory.path().c_str(), &a), 0);
    ASSERT_EQ(::stat(disk.path().c_str(), &b), 0);
    ASSERT_NE(a.st_dev, b.st_dev) << "/dev/shm must be another file system";

    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
    writeText(memory / "file.bin", big);
    ::chmod((memory / "file.bin").c_str(), 0640);
    setTimes(memory / "file.bin", 1500000000, 123456789);

    // A folder tree with a nested folder, an executable, a symlink and an empty folder.
    writeText(memory / "tree" / "sub" / "deep.txt", "deep");
    writeText(memory / "tree" / "run.sh", "#!/bin/sh\n");
    ::chmod((memory / "tree" / "run.sh").c_str(), 0755);
    fs::create_symlink("sub/deep.txt", memory / "tree" / "link");
    fs::create_directories(memory / "tree" / "empty");
    setTimes(memory / "tree" / "link", 1400000000, 5);
    setTimes(memory / "tree" / "sub", 1300000000, 0);
    ::chmod((memory / "tree" / "sub").c_str(), 0750);
    setTimes(memory / "tree", 1200000000, 42);

    const auto fileBefore = statOf(memory / "file.bin");
    const auto treeBefore = statOf(memory / "tree");
    const auto subBefore = statOf(memory / "tree" / "sub");
    const auto linkBefore = statOf(memory / "tree" / "link");
    const auto runBefore = statOf(memory / "tree" / "run.sh");

    for (const auto& [from, to] : {std::pair{&memory, &disk}, std::pair{&disk, &memory}}) {
        ASSERT_FALSE(SafeMove::moveItem(*from / "file.bin", *to / "file.bin"));
        ASSERT_FALSE(SafeMove::moveItem(*from / "tree", *to / "tree"));
        EXPECT_FALSE(entryExists(*from / "file.bin"));
        EXPECT_FALSE(entryExists(*from / "tree"));
        EXPECT_EQ(readText(*to / "file.bin"), big);
        expectSameMetadata(fileBefore, *to / "file.bin");
        expectSameMetadata(treeBefore, *to / "tree");
        expectSameMetadata(subBefore, *to / "tree" / "sub");
        expectSameMetadata(linkBefore, *to / "tree" / "link");
        expectSameMetadata(runBefore, *to / "tree" / "run.sh");
        EXPECT_EQ(fs::read_symlink(*to / "tree" / "link"), "sub/deep.txt");
        EXPECT_EQ(readText(*to / "tree" / "sub" / "deep.txt"), "deep");
        EXPECT_TRUE(fs::is_directory(*to / "tree" / "empty"));
        EXPECT_TRUE(noStagingLeft(to->path()));
    }
}

// A folder holding a socket cannot be copied across file systems: the move fails, the source stays
// whole, and no partial copy remains.
TEST(SafeMove, FailedCrossDeviceCopyLeavesSourceAndNoPartialCopy) {
    TempFolder disk;
    TempFolder memory(shm);
    writeText(disk / "tree" / "a.txt", "a");
    writeText(disk / "tree" / "z" / "b.txt", "b");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (disk / "tree" / "m.sock").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const auto error = SafeMove::moveItem(disk / "tree", memory / "tree");
    ::close(sock);
    EXPECT_TRUE(error);
    EXPECT_FALSE(entryExists(memory / "tree"));
    EXPECT_TRUE(fs::is_empty(memory.path()));
    EXPECT_EQ(readText(disk / "tree" / "a.txt"), "a");
    EXPECT_EQ(readText(disk / "tree" / "z" / "b.txt"), "b");
    EXPECT_TRUE(entryExists(disk / "tree" / "m.sock"));
}

TEST(SafeMove, CrossDeviceMoveIntoATakenNameFailsWithoutCopying) {
    TempFolder disk;
    TempFolder memory(shm);
    writeText(disk / "a.txt", "mine");
    writeText(memory / "a.txt", "theirs");
    EXPECT_TRUE(isPosix(SafeMove::moveItem(disk / "a.txt", memory / "a.txt"), EEXIST));
    EXPECT_EQ(readText(memory / "a.txt"), "theirs");
    EXPECT_EQ(readText(disk / "a.txt"), "mine");
    EXPECT_TRUE(noStagingLeft(memory.path()));
}
