/*
 * Tests for SafeMove, which moves a file or folder without ever replacing an entry already at the
 * target. moveItem moves to a given path and returns an error if it fails, moveIntoFolder picks
 * the next free name such as "a 2.txt", and recoverUnfinishedMoves deals with work folders left by
 * an interrupted move. Between the disk and /dev/shm a move becomes a copy followed by removal of
 * the source. Hooks in SafeMove::Options change files at each step, as an outside program could,
 * and the tests check that each version ends up in exactly one place and that no work folder
 * remains.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "ZandleCore/Files/SafeMove.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

// /dev/shm is a tmpfs, so moves between it and the temporary folder cross file systems, as the
// round-trip test asserts.
const fs::path shm = "/dev/shm";

// lstat reads a symlink's own metadata rather than its target's.
struct stat statOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The access time is set 100 s before the modification time, and AT_SYMLINK_NOFOLLOW sets a
// symlink's own times.
void setTimes(const fs::path& path, time_t seconds, long nanos) {
    const timespec times[2] = {{seconds - 100, nanos}, {seconds, nanos}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Compares mode and modification time down to the nanosecond; access time is not compared.
void expectSameMetadata(const struct stat& before, const fs::path& path) {
    const struct stat after = statOf(path);
    EXPECT_EQ(before.st_mode, after.st_mode) << path;
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec) << path;
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec) << path;
}

// A name starting with ".zandle-move-" is a staging entry; rfind at position 0 only tests that
// prefix.
bool noStagingLeft(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".zandle-move-", 0) == 0) return false;
    return true;
}

// A posix error carries its errno in code.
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
    // The target is taken in both cases, by a file and by an empty folder (which rename(2) alone
    // would replace), so both moves fail with EEXIST and nothing changes.
    EXPECT_TRUE(isPosix(SafeMove::moveItem(folder / "a.txt", folder / "b.txt"), EEXIST));
    EXPECT_TRUE(isPosix(SafeMove::moveItem(folder / "emptySource", folder / "emptyTarget"), EEXIST));
    EXPECT_EQ(readText(folder / "a.txt"), "A");
    EXPECT_EQ(readText(folder / "b.txt"), "B");
    EXPECT_TRUE(fs::is_directory(folder / "emptySource"));
}

TEST(SafeMove, MissingSourceFails) {
    TempFolder folder;
    // A missing source fails with ENOENT.
    EXPECT_TRUE(isPosix(SafeMove::moveItem(folder / "missing", folder / "b"), ENOENT));
}

TEST(SafeMove, FolderIntoItselfFailsAndStays) {
    TempFolder folder;
    writeText(folder / "dir" / "x.txt", "x");
    // Moving a folder into one of its own subfolders must fail with some error and leave its
    // content where it was.
    EXPECT_TRUE(SafeMove::moveItem(folder / "dir", folder / "dir" / "inner"));
    EXPECT_EQ(readText(folder / "dir" / "x.txt"), "x");
}

// The entry appears at the target after the move's check and before its final step.
TEST(SafeMove, EntryAppearingDuringTheMoveIsNotOverwritten) {
    // The first run stays on the temporary folder's file system; the second crosses to /dev/shm,
    // taking the copy path.
    for (const fs::path& parent : {fs::temp_directory_path(), shm}) {
        TempFolder source;  // on the disk
        TempFolder target(parent);
        writeText(source / "a.txt", "mine");
        SafeMove::Options options;
        // beforeCommit receives the target path just before the final step, the moment another
        // program could create that entry.
        options.beforeCommit = [&](const fs::path& t) { writeText(t, "theirs"); };
        const auto error = SafeMove::moveItem(source / "a.txt", target / "a.txt", options);
        EXPECT_TRUE(isPosix(error, EEXIST)) << parent;
        // The other program's file wins, the source keeps its content, and no staging copy is left
        // in the target.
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
    // Only the first attempt finds a rival at the name, so the retry settles on "a 2.txt".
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

// One naming case: the names already in the target, the name being moved, whether it is a folder,
// and the name moveIntoFolder must choose.
struct NameCase {
    std::vector<std::string> taken;
    std::string moved;
    bool folder;
    std::string expected;
};

TEST(SafeMove, MoveIntoFolderPicksFreeNames) {
    // The number goes before the last extension only, so "archive.tar.gz" becomes "archive.tar
    // 2.gz". Folders and names without a dot take it at the end, and numbers already taken are
    // skipped: 2 is taken, so 3 is used.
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
        // Entries already there are never overwritten.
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
    // If /dev/shm shared the temporary folder's device, these moves would be plain renames and the
    // copy path would go untested.
    ASSERT_NE(a.st_dev, b.st_dev) << "/dev/shm must be another file system";

    // 3 MiB plus 17 bytes, and i*131 % 251 ties each byte to its offset, so a dropped, repeated or
    // shifted block would not compare equal.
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
    // The symlink's own times are set, so the copy must keep a link's times without following it.
    setTimes(memory / "tree" / "link", 1400000000, 5);
    // Folder times are set after everything inside them has been written, because adding an entry
    // changes a folder's modification time.
    setTimes(memory / "tree" / "sub", 1300000000, 0);
    ::chmod((memory / "tree" / "sub").c_str(), 0750);
    setTimes(memory / "tree", 1200000000, 42);

    const auto fileBefore = statOf(memory / "file.bin");
    const auto treeBefore = statOf(memory / "tree");
    const auto subBefore = statOf(memory / "tree" / "sub");
    const auto linkBefore = statOf(memory / "tree" / "link");
    const auto runBefore = statOf(memory / "tree" / "run.sh");

    // Moves to the disk and then back, each checked against the same metadata taken before the
    // first move.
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
    // A bound Unix socket is a file-system entry that cannot be copied as a file, so the copy
    // fails partway through the tree.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (disk / "tree" / "m.sock").string();
    // sun_path has a fixed size, and the path must fit together with its terminating zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const auto error = SafeMove::moveItem(disk / "tree", memory / "tree");
    ::close(sock);
    EXPECT_TRUE(error);
    EXPECT_FALSE(entryExists(memory / "tree"));
    // The partial copy is gone, so the target folder is empty again.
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
    // The taken name is detected without copying: EEXIST, both files unchanged, and no staging
    // entry.
    EXPECT_TRUE(isPosix(SafeMove::moveItem(disk / "a.txt", memory / "a.txt"), EEXIST));
    EXPECT_EQ(readText(memory / "a.txt"), "theirs");
    EXPECT_EQ(readText(disk / "a.txt"), "mine");
    EXPECT_TRUE(noStagingLeft(memory.path()));
}

namespace {

// Opens in append mode; the stream flushes and closes when out goes out of scope.
void appendText(const fs::path& path, const std::string& more) {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << more;
}

// Work folders of moves (partial copies, sources being removed) left in `folder`.
std::vector<std::string> workFoldersIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (SafeMove::isWorkFolderName(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    return names;
}

// changedWhileMoving belongs to the "file" domain, not the posix one.
bool isChanged(const std::optional<FileError>& error) {
    return error && error->domain == "file" && error->code == FileError::changedWhileMoving;
}

// How the source is changed after it has been copied and put in place, and what it then holds.
struct ChangeCase {
    const char* name;
    bool folder;
    std::function<void(const fs::path& source)> change;
    std::string sourceAfter;  // the changed file's content (file cases), or the new entry (folders)
};

}  // namespace

// The copy is in place when someone changes the source: the source must stay, with the change,
// the copy holds what was copied, and the move reports that it did not happen.
TEST(SafeMove, SourceChangedDuringACrossDeviceMoveIsKeptBesideTheCopy) {
    // A moved file is appended to, replaced by a rename (a new file at the same name), or replaced
    // by a folder. In a moved folder, a file is added, appended to, or replaced by a rename in a
    // subfolder. For folders, sourceAfter is the entry that has to survive at the source.
    const std::vector<ChangeCase> cases = {
        {"append", false, [](const fs::path& s) { appendText(s, " and more"); }, "original and more"},
        {"save by rename", false,
         [](const fs::path& s) {
             writeText(s.parent_path() / ".editor-tmp", "edited");
             fs::rename(s.parent_path() / ".editor-tmp", s);
         },
         "edited"},
        {"replaced by a folder", false,
         [](const fs::path& s) {
             fs::remove(s);
             writeText(s / "inside.txt", "inside");
         },
         ""},
        {"file written into the folder", true, [](const fs::path& s) { writeText(s / "new.txt", "new"); },
         "new.txt"},
        {"file in the folder appended to", true, [](const fs::path& s) { appendText(s / "a.txt", "!"); },
         "a.txt"},
        {"file in a subfolder saved by rename", true,
         [](const fs::path& s) {
             writeText(s / "sub" / ".tmp", "edited");
             fs::rename(s / "sub" / ".tmp", s / "sub" / "b.txt");
         },
         "sub/b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder disk;
        TempFolder memory(shm);
        const fs::path source = disk / "item";
        if (c.folder) {
            writeText(source / "a.txt", "a");
            writeText(source / "sub" / "b.txt", "b");
        } else {
            writeText(source, "original");
        }
        SafeMove::Options options;
        // beforeRemovingSource runs once the copy is in place and before the source is removed.
        options.beforeRemovingSource = c.change;
        const auto error = SafeMove::moveItem(source, memory / "item", options);
        EXPECT_TRUE(isChanged(error)) << (error ? error->description : "reported as moved");
        if (c.folder) {
            EXPECT_EQ(readText(memory / "item" / "a.txt"), "a");
            EXPECT_EQ(readText(memory / "item" / "sub" / "b.txt"), "b");
            EXPECT_TRUE(entryExists(source / c.sourceAfter)) << "the changed entry was removed";
        } else if (std::string(c.name) == "replaced by a folder") {
            EXPECT_EQ(readText(memory / "item"), "original");
            EXPECT_EQ(readText(source / "inside.txt"), "inside");
        } else {
            EXPECT_EQ(readText(memory / "item"), "original");
            EXPECT_EQ(readText(source), c.sourceAfter);
        }
        // No work folder may remain on either side, whatever the outcome.
        EXPECT_EQ(workFoldersIn(disk.path()), std::vector<std::string>{});
        EXPECT_EQ(workFoldersIn(memory.path()), std::vector<std::string>{});
    }
}

// Unchanged entries of a folder go; one that changed stays, in a folder of its own name.
TEST(SafeMove, FolderMoveRemovesOnlyTheEntriesThatWereCopiedUnchanged) {
    TempFolder disk;
    TempFolder memory(shm);
    writeText(disk / "tree" / "same.txt", "same");
    writeText(disk / "tree" / "grows.txt", "grows");
    writeText(disk / "tree" / "sub" / "deep.txt", "deep");
    SafeMove::Options options;
    // Only grows.txt changes. same.txt and sub were copied unchanged and are removed, so the
    // source keeps just the entry that differs, under the folder's own name.
    options.beforeRemovingSource = [](const fs::path& s) { appendText(s / "grows.txt", "+"); };
    EXPECT_TRUE(isChanged(SafeMove::moveItem(disk / "tree", memory / "tree", options)));
    EXPECT_FALSE(entryExists(disk / "tree" / "same.txt"));
    EXPECT_FALSE(entryExists(disk / "tree" / "sub"));
    EXPECT_EQ(readText(disk / "tree" / "grows.txt"), "grows+");
    EXPECT_EQ(readText(memory / "tree" / "grows.txt"), "grows");
    EXPECT_EQ(readText(memory / "tree" / "same.txt"), "same");
    EXPECT_EQ(readText(memory / "tree" / "sub" / "deep.txt"), "deep");
}

namespace {

// Every file under `root` (hidden ones and work folders included) by relative path with its
// content, and every folder as "path/".
std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    // A missing root gives an empty map rather than an error from the iterator; symlinks and
    // special files are left out.
    if (!entryExists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory() && !entry.is_symlink())
            files[relative + "/"] = "";
        else if (entry.is_regular_file() && !entry.is_symlink())
            files[relative] = readText(entry.path());
    }
    return files;
}

void writeTree(const fs::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [relative, content] : files) writeText(root / relative, content);
}

// An editor's save: the new content written beside the file, then renamed over it.
void saveByRename(const fs::path& path, const std::string& content) {
    // The temporary file is written in the same folder, so the rename stays within one file system
    // and replaces the file in a single step.
    const fs::path temporary = path.parent_path() / ".editor-save";
    writeText(temporary, content);
    fs::rename(temporary, path);
}

using Files = std::map<std::string, std::string>;

// How a folder is changed while it is moved, and the files on either side afterwards.
struct FolderMoveCase {
    const char* name;
    Files before;
    // arrange installs a case's hooks, given the source path.
    std::function<void(const fs::path& source, SafeMove::Options&)> arrange;
    Files source;  // what stays at the source's name (given back) afterwards
    Files target;
};

}  // namespace

// Windows in which an outside program changes a folder while it crosses file systems: each
// version must end up in exactly one place, the newest one included.
TEST(SafeMove, FolderChangedWhileItIsRemovedKeepsEveryVersionOnce) {
    const std::vector<FolderMoveCase> cases = {
        {"an entry saved by rename within the folder after the copy",
         {{"a.txt", "a"}, {"sub/c.txt", "c"}, {"sub/.save-1", "c edited"}},
         [](const fs::path& source, SafeMove::Options& o) {
             // sub/.save-1 was copied and is then renamed over c.txt. Its content stays at the
             // source as c.txt, so the target must not keep .save-1 as well, while it keeps the
             // c.txt that was copied.
             o.beforeRemovingSource = [source](const fs::path&) {
                 fs::rename(source / "sub" / ".save-1", source / "sub" / "c.txt");
             };
         },
         {{"sub/", ""}, {"sub/c.txt", "c edited"}},
         {{"a.txt", "a"}, {"sub/", ""}, {"sub/c.txt", "c"}}},
        {"a folder renamed within the folder after the copy",
         {{"a.txt", "a"}, {"old/c.txt", "c"}, {"old/deeper/d.txt", "d"}},
         [](const fs::path& source, SafeMove::Options& o) {
             // After the copy, old is renamed to new. Everything under it stays at the source
             // under the new name, and the target keeps only a.txt.
             o.beforeRemovingSource = [source](const fs::path&) {
                 fs::rename(source / "old", source / "new");
             };
         },
         {{"new/", ""}, {"new/c.txt", "c"}, {"new/deeper/", ""}, {"new/deeper/d.txt", "d"}},
         {{"a.txt", "a"}}},
        {"an entry saved over its name after its last check",
         {{"a.txt", "a"}, {"sub/c.txt", "c"}},
         [](const fs::path&, SafeMove::Options& o) {
             // beforeRemovingEntry runs just before each entry is removed, so c.txt changes after
             // any earlier check. The saved version stays at the source, and the copied "c" stays
             // at the target.
             o.beforeRemovingEntry = [](const fs::path& entry) {
                 if (entry.filename() == "c.txt") saveByRename(entry, "c saved");
             };
         },
         {{"sub/", ""}, {"sub/c.txt", "c saved"}},
         {{"a.txt", "a"}, {"sub/", ""}, {"sub/c.txt", "c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder disk;
        TempFolder memory(shm);
        const fs::path source = disk / "tree";
        writeTree(source, c.before);
        SafeMove::Options options;
        c.arrange(source, options);
        const auto error = SafeMove::moveItem(source, memory / "tree", options);
        // Even though the unchanged entries moved, any change makes the whole move report
        // changedWhileMoving.
        EXPECT_TRUE(isChanged(error)) << (error ? error->description : "reported as moved");
        EXPECT_EQ(filesUnder(source), c.source);
        EXPECT_EQ(filesUnder(memory / "tree"), c.target);
        EXPECT_EQ(workFoldersIn(disk.path()), std::vector<std::string>{});
        EXPECT_EQ(workFoldersIn(memory.path()), std::vector<std::string>{});
    }
}

// The moved file itself leaves its name after the copy but stays beside it, as it was: the copy
// must not keep that version a second time.
TEST(SafeMove, MovedFileRenamedBesideItAfterTheCopyIsNotKeptTwice) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& source)> change;
        Files after;  // the source's folder afterwards
    };
    // In both cases the copied version is still at the source under another name (a.txt or
    // backup), so the copy is dropped, and a newer file at the old name also stays.
    const std::vector<Case> cases = {
        {"an editor's temporary file saved over the real one",
         [](const fs::path& s) { fs::rename(s, s.parent_path() / "a.txt"); },
         {{"a.txt", "saved"}}},
        {"kept as a backup while a new file takes its name",
         [](const fs::path& s) {
             fs::rename(s, s.parent_path() / "backup");
             writeText(s, "newer");
         },
         {{".save-1", "newer"}, {"backup", "saved"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder disk;
        TempFolder memory(shm);
        writeText(disk / ".save-1", "saved");
        SafeMove::Options options;
        options.beforeRemovingSource = c.change;
        const auto error = SafeMove::moveItem(disk / ".save-1", memory / ".save-1", options);
        EXPECT_TRUE(isChanged(error)) << (error ? error->description : "reported as moved");
        EXPECT_EQ(filesUnder(disk.path()), c.after);
        // The target side is left with nothing at all.
        EXPECT_EQ(filesUnder(memory.path()), Files{});
    }
}

// A file renamed over another of the moved folder while the copy runs, before that one is copied:
// both copies hold the same version. The folder ends up moved as it is now, with that version once.
TEST(SafeMove, FileRenamedOverAnotherDuringTheCopyIsMovedOnce) {
    TempFolder disk;
    TempFolder memory(shm);
    const fs::path source = disk / "tree";
    writeTree(source, {{"a.txt", "a"}, {"b.txt", "b"}});
    std::string renamed, over;
    SafeMove::Options options;
    // afterCopying receives each source path once it has been copied. The first file copied from
    // the top folder is renamed over the other one, which has not been copied yet. Which file
    // comes first is not fixed, so both names are recorded.
    options.afterCopying = [&](const fs::path& copied) {
        if (!renamed.empty() || copied.parent_path() != source) return;
        renamed = copied.filename().string();
        over = renamed == "a.txt" ? "b.txt" : "a.txt";
        fs::rename(copied, source / over);
    };
    const auto error = SafeMove::moveItem(source, memory / "tree", options);
    // No change is reported, because the folder as it is now, one file named over holding
    // renamed's content, was moved whole.
    EXPECT_FALSE(error) << error->description;
    EXPECT_FALSE(entryExists(source));
    // For example, if a.txt was copied first, it was renamed over b.txt, and the target holds only
    // b.txt containing "a".
    EXPECT_EQ(filesUnder(memory / "tree"), (Files{{over, renamed == "a.txt" ? "a" : "b"}}));
    EXPECT_EQ(workFoldersIn(disk.path()), std::vector<std::string>{});
    EXPECT_EQ(workFoldersIn(memory.path()), std::vector<std::string>{});
}

// Another program holds the file open and writes just as the move removes it: the write is not
// lost with the removed file but stays at the source, beside the copy.
TEST(SafeMove, WriteThroughAnOpenFileWhileItIsRemovedIsKept) {
    for (const bool inFolder : {false, true}) {
        SCOPED_TRACE(inFolder ? "a file in a moved folder" : "a moved file");
        TempFolder disk;
        TempFolder memory(shm);
        const fs::path moved = inFolder ? disk / "tree" : disk / "file.txt";
        const fs::path file = inFolder ? moved / "file.txt" : moved;
        writeText(file, "original");
        if (inFolder) writeText(moved / "other.txt", "other");
        // An O_APPEND descriptor opened before the move stands for another program holding the
        // file open.
        const int writer = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        SafeMove::Options options;
        // The write lands at the last moment before the move removes that file.
        options.beforeRemovingEntry = [&](const fs::path& entry) {
            if (entry.filename() == file.filename()) {
                EXPECT_EQ(::write(writer, " and more", 9), 9);
            }
        };
        const auto error = SafeMove::moveItem(moved, memory / moved.filename(), options);
        ::close(writer);
        EXPECT_TRUE(isChanged(error)) << (error ? error->description : "reported as moved");
        // The source file stays with the write, while the copy holds only "original".
        EXPECT_EQ(readText(file), "original and more");
        if (inFolder) {
            EXPECT_EQ(filesUnder(memory / "tree"), (Files{{"file.txt", "original"}, {"other.txt", "other"}}));
            // other.txt did not change, so it left the source.
            EXPECT_FALSE(entryExists(moved / "other.txt"));
        } else {
            EXPECT_EQ(readText(memory / "file.txt"), "original");
        }
        EXPECT_EQ(workFoldersIn(disk.path()), std::vector<std::string>{});
    }
}

namespace {

// Runs `body` in a child process that cannot override permissions (as root can), on folders
// handed to that user. Returns the child's exit code.
int runUnprivileged(const std::vector<fs::path>& owned, const std::function<int()>& body) {
    // Run as root, the given folders and everything in them are handed to this uid, and the child
    // drops to it so that permission checks apply. Run as any other user, nothing changes hands.
    constexpr uid_t nobody = 65534;
    if (::geteuid() == 0)
        for (const auto& top : owned) {
            EXPECT_EQ(::lchown(top.c_str(), nobody, nobody), 0);
            for (const auto& entry : fs::recursive_directory_iterator(top))
                EXPECT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0);
        }
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 90 marks a failed drop of privileges, kept apart from body's own codes.
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 99 marks a child that did not exit normally, for example one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace

// A folder somewhere in the tree cannot be emptied: nothing may be copied, or the file would end
// up in two places with the move reported done.
TEST(SafeMove, CrossDeviceFolderMoveWithAFolderThatCannotBeEmptiedFailsBeforeCopying) {
    const std::vector<std::pair<const char*, fs::path>> cases = {
        {"read-only subfolder", "ro"},
        {"read-only folder two levels down", "sub/ro"},
    };
    for (const auto& [name, locked] : cases) {
        SCOPED_TRACE(name);
        TempFolder disk;
        TempFolder memory(shm);
        writeText(disk / "tree" / "a.txt", "a");
        writeText(disk / "tree" / locked / "b.txt", "b");
        const int code = runUnprivileged({disk.path(), memory.path()}, [&] {
            ::chmod((disk / "tree" / locked).c_str(), 0555);
            // The child exits 1 when moveItem returns an error, and 0 when it reports success.
            return SafeMove::moveItem(disk / "tree", memory / "tree") ? 1 : 0;
        });
        ::chmod((disk / "tree" / locked).c_str(), 0755);
        EXPECT_EQ(code, 1) << "the move was reported as done";
        EXPECT_EQ(readText(disk / "tree" / "a.txt"), "a");
        EXPECT_EQ(readText(disk / "tree" / locked / "b.txt"), "b");
        EXPECT_FALSE(entryExists(memory / "tree"));
        // Nothing was copied: there is no target and no work folder.
        EXPECT_EQ(workFoldersIn(memory.path()), std::vector<std::string>{});
    }
}

// After a crash: a partial copy nobody is working on goes; a source set aside goes back; the
// work of a move still running, and look-alikes that are not ours, stay.
TEST(SafeMove, RecoveryClearsOnlyAbandonedWorkFolders) {
    TempFolder folder;
    // aaaaaa is an abandoned partial copy, and recovery removes it.
    writeText(folder / ".zandle-move-aaaaaa" / "report.pdf", "partial");
    // bbbbbb holds a source set aside. It goes back into the folder, and because notes.txt is
    // taken, it takes the free name "notes 2.txt".
    writeText(folder / ".zandle-leaving-bbbbbb" / "notes.txt", "the source");
    writeText(folder / "notes.txt", "someone else's");
    writeText(folder / ".zandle-move-cccccc" / "busy.bin", "being copied");
    // A folder's source set aside, with one of its files on its way out when the move ended.
    writeText(folder / ".zandle-leaving-dddddd" / "tree" / "kept.txt", "kept");
    // The entries of dddddd return to the folder, so tree/kept.txt comes back as tree, and the
    // file in the nested leaving folder comes back as leaving.txt.
    writeText(folder / ".zandle-leaving-dddddd" / ".zandle-leaving-eeeeee" / "leaving.txt", "leaving");
    TempFolder elsewhere;
    writeText(elsewhere / "keep.txt", "keep");
    // A symlink with a work-folder name: recovery must neither follow it into elsewhere nor remove
    // it.
    fs::create_directory_symlink(elsewhere.path(), folder / ".zandle-move-link");

    // A running move holds its work folder locked.
    const int held = ::open((folder / ".zandle-move-cccccc").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    // An exclusive flock on the work folder marks the move as still running, so recovery leaves
    // cccccc alone.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    SafeMove::recoverUnfinishedMoves(folder.path());
    ::close(held);

    EXPECT_FALSE(entryExists(folder / ".zandle-move-aaaaaa"));
    EXPECT_FALSE(entryExists(folder / ".zandle-leaving-bbbbbb"));
    EXPECT_EQ(readText(folder / "notes.txt"), "someone else's");
    EXPECT_EQ(readText(folder / "notes 2.txt"), "the source");
    EXPECT_FALSE(entryExists(folder / ".zandle-leaving-dddddd"));
    EXPECT_EQ(readText(folder / "tree" / "kept.txt"), "kept");
    EXPECT_EQ(readText(folder / "leaving.txt"), "leaving");
    EXPECT_EQ(readText(folder / ".zandle-move-cccccc" / "busy.bin"), "being copied");
    EXPECT_EQ(readText(elsewhere / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(folder / ".zandle-move-link"));
}

namespace {

// Reads the file's attribute flags and sets or clears FS_IMMUTABLE_FL. Returns false when the file
// system or the user (root needs CAP_LINUX_IMMUTABLE) cannot do it.
bool setImmutable(const fs::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

}  // namespace

// Permissions do not stop root, an immutable file does: the folder holding it cannot be emptied,
// so it is not copied at all.
TEST(SafeMove, CrossDeviceMoveOfATreeWithAnImmutableFileFailsBeforeCopying) {
    TempFolder disk;
    TempFolder memory(shm);
    writeText(disk / "tree" / "a.txt", "a");
    writeText(disk / "tree" / "sub" / "locked.txt", "locked");
    writeText(disk / "single.txt", "single");
    // Both files must be made immutable, otherwise the checks below would mean nothing.
    if (!setImmutable(disk / "tree" / "sub" / "locked.txt", true) || !setImmutable(disk / "single.txt", true))
        GTEST_SKIP() << "this file system or user cannot mark files immutable";
    const auto tree = SafeMove::moveItem(disk / "tree", memory / "tree");
    const auto single = SafeMove::moveItem(disk / "single.txt", memory / "single.txt");
    // The flag is cleared before the checks, so the files can be read and later removed.
    setImmutable(disk / "tree" / "sub" / "locked.txt", false);
    setImmutable(disk / "single.txt", false);
    // The tree and the single file both fail with EPERM before anything is copied, which is why
    // the memory folder stays empty.
    EXPECT_TRUE(isPosix(tree, EPERM));
    EXPECT_TRUE(isPosix(single, EPERM));
    EXPECT_EQ(readText(disk / "tree" / "a.txt"), "a");
    EXPECT_EQ(readText(disk / "tree" / "sub" / "locked.txt"), "locked");
    EXPECT_EQ(readText(disk / "single.txt"), "single");
    EXPECT_TRUE(fs::is_empty(memory.path()));
}
