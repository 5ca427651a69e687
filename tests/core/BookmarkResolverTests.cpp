#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "tests/core/support/CaseNames.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    ~ScopedEnv() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

}  // namespace

TEST(BookmarkResolver, MakeBookmarkFailsForAMissingPath) {
    TempFolder folder;
    EXPECT_FALSE(BookmarkResolver::makeBookmark(folder / "missing.txt"));
    EXPECT_FALSE(BookmarkResolver::makeBookmark(folder / "missing" / "deeper.txt"));
}

TEST(BookmarkResolver, UnchangedItemResolvesToItsPath) {
    TempFolder folder;
    writeText(folder / "sub" / "a.txt", "a");
    const auto bookmark = BookmarkResolver::makeBookmark(folder / "sub" / "a.txt");
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(BookmarkResolver::resolve(*bookmark), folder / "sub" / "a.txt");
    // A folder, a relative spelling and a trailing slash all name the same item.
    const auto folderMark = BookmarkResolver::makeBookmark((folder / "sub").string() + "/");
    ASSERT_TRUE(folderMark);
    EXPECT_EQ(BookmarkResolver::resolve(*folderMark), folder / "sub");
}

// Each case changes the file system after the bookmark was made.
struct ChangeCase {
    const char* name;
    std::function<void(const fs::path& root)> change;
    std::optional<std::string> expected;  // relative to root; nothing: does not resolve
};

class BookmarkChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(BookmarkChangeTest, ResolvesAsExpected) {
    TempFolder folder;
    writeText(folder / "docs" / "report.txt", "original");
    writeText(folder / "docs" / "other.txt", "other");
    const auto bookmark = BookmarkResolver::makeBookmark(folder / "docs" / "report.txt");
    ASSERT_TRUE(bookmark);
    GetParam().change(folder.path());
    const auto resolved = BookmarkResolver::resolve(*bookmark);
    if (GetParam().expected) {
        ASSERT_TRUE(resolved) << GetParam().name;
        EXPECT_EQ(*resolved, folder / *GetParam().expected);
    } else {
        EXPECT_FALSE(resolved) << GetParam().name << " resolved to " << resolved->string();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BookmarkChangeTest,
    ::testing::Values(
        ChangeCase{"renamed in place",
                   [](const fs::path& r) { fs::rename(r / "docs/report.txt", r / "docs/final.txt"); },
                   "docs/final.txt"},
        ChangeCase{"parent folder renamed", [](const fs::path& r) { fs::rename(r / "docs", r / "papers"); },
                   "papers/report.txt"},
        ChangeCase{"parent and item renamed",
                   [](const fs::path& r) {
                       fs::rename(r / "docs", r / "papers");
                       fs::rename(r / "papers/report.txt", r / "papers/final.txt");
                   },
                   "papers/final.txt"},
        ChangeCase{"replaced by an editor's save (write new, rename over)",
                   [](const fs::path& r) {
                       writeText(r / "docs/.report.txt.swp", "edited");
                       fs::rename(r / "docs/.report.txt.swp", r / "docs/report.txt");
                   },
                   "docs/report.txt"},
        ChangeCase{"replaced inside a renamed folder",
                   [](const fs::path& r) {
                       fs::rename(r / "docs", r / "papers");
                       fs::remove(r / "papers/report.txt");
                       writeText(r / "papers/report.txt", "new");
                   },
                   "papers/report.txt"},
        ChangeCase{"deleted", [](const fs::path& r) { fs::remove(r / "docs/report.txt"); }, std::nullopt},
        ChangeCase{"deleted, then other files created (inode reuse)",
                   [](const fs::path& r) {
                       fs::remove(r / "docs/report.txt");
                       for (int i = 0; i < 20; ++i) writeText(r / ("docs/new" + std::to_string(i)), "x");
                   },
                   std::nullopt},
        ChangeCase{"moved to another folder",
                   [](const fs::path& r) {
                       fs::create_directories(r / "elsewhere");
                       fs::rename(r / "docs/report.txt", r / "elsewhere/report.txt");
                   },
                   std::nullopt},
        ChangeCase{"parent folder deleted", [](const fs::path& r) { fs::remove_all(r / "docs"); },
                   std::nullopt}),
    NameFromCase{});

TEST(BookmarkResolver, EmptyOrCorruptBytesResolveToNothing) {
    TempFolder folder;
    writeText(folder / "a.txt", "a");
    const Bytes good = *BookmarkResolver::makeBookmark(folder / "a.txt");
    std::vector<Bytes> bad = {
        {}, {0x00}, Bytes(good.begin(), good.begin() + 10), Bytes(good.begin(), good.end() - 1)};
    Bytes wrongVersion = good;
    wrongVersion[3] = 99;
    bad.push_back(wrongVersion);
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    bad.push_back(wrongMagic);
    Bytes hugeLength = good;
    hugeLength[4] = 0xFF, hugeLength[5] = 0xFF, hugeLength[6] = 0xFF, hugeLength[7] = 0x7F;
    bad.push_back(hugeLength);
    Bytes extra = good;
    extra.push_back(0);
    bad.push_back(extra);
    std::srand(7);
    for (int i = 0; i < 200; ++i) {
        Bytes noise(static_cast<std::size_t>(std::rand() % 80));
        for (auto& b : noise) b = static_cast<std::uint8_t>(std::rand());
        bad.push_back(noise);
        Bytes flipped = good;
        flipped[static_cast<std::size_t>(std::rand()) % flipped.size()] ^= 0x5A;
        // A flipped byte inside an identity may still resolve by path; it must never crash.
        (void)BookmarkResolver::resolve(flipped);
    }
    for (const auto& bytes : bad) {
        EXPECT_FALSE(BookmarkResolver::resolve(bytes));
        EXPECT_FALSE(BookmarkResolver::resolveRefreshing(bytes));
    }
}

// A volume that is not mounted: the recorded folder "disk" was the root of another file system (its
// device differed from its parent's) and now a plain folder of the parent's file system stands
// there. Forged by rewriting the documented record layout: "disk" gets another device and inode,
// as a volume's root has; the file another device.
TEST(BookmarkResolver, ItemOnAVolumeThatIsNotMountedResolvesToNothing) {
    TempFolder folder;
    writeText(folder / "mnt" / "disk" / "file.txt", "x");
    const Bytes original = *BookmarkResolver::makeBookmark(folder / "mnt" / "disk" / "file.txt");
    ASSERT_TRUE(BookmarkResolver::resolve(original));
    const std::string path = (folder / "mnt" / "disk" / "file.txt").string();
    const std::size_t recordsAt = 4 + 4 + path.size() + 4;
    const std::size_t recordSize = 28;
    const std::size_t count = (original.size() - recordsAt) / recordSize;
    const std::size_t disk = recordsAt + (count - 2) * recordSize,
                      file = recordsAt + (count - 1) * recordSize;

    Bytes unmounted = original;
    unmounted[disk] ^= 0x77;      // device of the volume
    unmounted[disk + 8] ^= 0x77;  // inode of its root
    unmounted[file] ^= 0x77;
    EXPECT_FALSE(BookmarkResolver::resolve(unmounted));
}

// /dev/shm is a volume of its own: a bookmark into it whose device numbers are forged (as after the
// volume was mounted again under another number) still resolves, renames below it included.
TEST(BookmarkResolver, VolumeMountedAgainUnderAnotherDeviceNumberIsFollowed) {
    TempFolder folder("/dev/shm");
    writeText(folder / "docs" / "file.txt", "x");
    Bytes bookmark = *BookmarkResolver::makeBookmark(folder / "docs" / "file.txt");
    const std::string path = (folder / "docs" / "file.txt").string();
    const std::size_t recordsAt = 4 + 4 + path.size() + 4;
    const std::size_t recordSize = 28;
    const std::size_t count = (bookmark.size() - recordsAt) / recordSize;
    // Records: "/", "dev", "shm", the temporary folder, "docs", "file.txt".
    ASSERT_EQ(count, 6u);
    for (std::size_t k = 2; k < count; ++k) bookmark[recordsAt + k * recordSize] ^= 0x55;
    fs::rename(folder / "docs", folder / "papers");
    EXPECT_EQ(BookmarkResolver::resolve(bookmark), folder / "papers" / "file.txt");
}

TEST(BookmarkResolver, ResolveRefreshingReportsStaleOnlyWhenFoundElsewhere) {
    TempFolder folder;
    writeText(folder / "a.txt", "a");
    const Bytes bookmark = *BookmarkResolver::makeBookmark(folder / "a.txt");
    auto same = BookmarkResolver::resolveRefreshing(bookmark);
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->stale);
    EXPECT_EQ(same->freshBookmark, bookmark);

    fs::rename(folder / "a.txt", folder / "b.txt");
    auto moved = BookmarkResolver::resolveRefreshing(bookmark);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->stale);
    EXPECT_EQ(moved->url, folder / "b.txt");
    EXPECT_NE(moved->freshBookmark, bookmark);
    auto fresh = BookmarkResolver::resolveRefreshing(moved->freshBookmark);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->stale);
    EXPECT_EQ(fresh->url, folder / "b.txt");
}

TEST(BookmarkResolver, SymlinkIsBookmarkedAsItself) {
    TempFolder folder;
    writeText(folder / "target.txt", "t");
    fs::create_symlink(folder / "target.txt", folder / "link.txt");
    const auto bookmark = BookmarkResolver::makeBookmark(folder / "link.txt");
    ASSERT_TRUE(bookmark);
    fs::rename(folder / "link.txt", folder / "renamed-link.txt");
    EXPECT_EQ(BookmarkResolver::resolve(*bookmark), folder / "renamed-link.txt");
}

TEST(BookmarkResolver, DisplayNameOfExistingAndMissingItems) {
    TempFolder folder;
    writeText(folder / "report.final.pdf", "x");
    EXPECT_EQ(BookmarkResolver::displayName(folder / "report.final.pdf"), "report.final.pdf");
    EXPECT_EQ(BookmarkResolver::displayName(folder / "gone.final.pdf"), "gone.final.pdf");
    EXPECT_EQ(BookmarkResolver::displayName(folder / "Makefile"), "Makefile");
    EXPECT_EQ(BookmarkResolver::displayName(folder / ".bashrc"), ".bashrc");
    fs::create_directories(folder / "Photos");
    EXPECT_EQ(BookmarkResolver::displayName(folder / "Photos"), "Photos");
}

TEST(BookmarkResolver, DesktopLauncherShowsItsLocalizedName) {
    TempFolder folder;
    writeText(folder / "editor.desktop",
              "# comment\n[Desktop Entry]\nType=Application\nName=Text Editor\nName[zh_CN]=文本编辑器\n"
              "Name[de]=Texteditor\nExec=gedit\n[Desktop Action new]\nName[fr]=Nouveau\n");
    writeText(folder / "plain.desktop", "[Desktop Entry]\nName = Plain\\sLauncher\n");
    writeText(folder / "broken.desktop", "no entry here\n");
    ScopedEnv all("LC_ALL", nullptr);
    {
        ScopedEnv messages("LC_MESSAGES", nullptr);
        ScopedEnv lang("LANG", "zh_CN.UTF-8");
        EXPECT_EQ(BookmarkResolver::displayName(folder / "editor.desktop"), "文本编辑器");
        EXPECT_EQ(BookmarkResolver::displayName(folder / "plain.desktop"), "Plain Launcher");
        EXPECT_EQ(BookmarkResolver::displayName(folder / "broken.desktop"), "broken.desktop");
    }
    {
        ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
        ScopedEnv lang("LANG", "zh_CN.UTF-8");
        EXPECT_EQ(BookmarkResolver::displayName(folder / "editor.desktop"), "Texteditor");
    }
    {
        ScopedEnv messages("LC_MESSAGES", nullptr);
        ScopedEnv lang("LANG", "fr_FR.UTF-8");
        EXPECT_EQ(BookmarkResolver::displayName(folder / "editor.desktop"),
                  "Text Editor");  // other group ignored
    }
    fs::remove(folder / "editor.desktop");
    EXPECT_EQ(BookmarkResolver::displayName(folder / "editor.desktop"), "editor.desktop");
}

// The launcher rules, read the same with or without the stamp resolution took (a link's own
// stamp: the launcher is still read through the link).
TEST(BookmarkResolver, LauncherNameRules) {
    TempFolder folder;
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    std::string padding;
    while (padding.size() < (1u << 20)) padding += "# " + std::string(76, 'x') + "\n";
    struct Case {
        const char* what;
        std::string content;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"the first of repeated keys counts", "[Desktop Entry]\nName=One\nName=Two\n", "One"},
        {"an empty first value is not replaced by a later one",
         "[Desktop Entry]\nName[de]=\nName[de]=Zweiter\nName=Plain\n", "Plain"},
        {"the most specific locale wins, in any line order",
         "[Desktop Entry]\nName=Plain\nName[de]=Deutsch\nName[de_DE]=Genau\n", "Genau"},
        {"a key of another group is another key, a repeated group repeats its keys",
         "[Desktop Action a]\nName=A\n[Desktop Entry]\nName=One\n[Desktop Entry]\nName=Two\n", "One"},
        {"comments, blanks and spaced keys",
         "# c\n\n[Desktop Entry]\n  # Name=Comment\nName[de] =  Mit\\sLeer\n", "Mit Leer"},
        {"a value that is not UTF-8 names nothing", "[Desktop Entry]\nName[de]=\xff\nName=Plain\n", "Plain"},
        {"a file that is no key file names nothing", "[Desktop Entry]\nName=Named\nno key here\n",
         "launcher.desktop"},
        {"empty", "", "launcher.desktop"},
        {"no name", "[Desktop Entry]\nType=Application\n", "launcher.desktop"},
        {"a name past the first MiB is not read", "[Desktop Entry]\n" + padding + "Name=Late\n",
         "launcher.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path sub = folder / std::to_string(&c - cases.data());
        fs::create_directories(sub);
        writeText(sub / "launcher.desktop", c.content);
        fs::create_symlink(sub / "launcher.desktop", sub / "link.desktop");
        for (const char* name : {"launcher.desktop", "link.desktop"}) {
            const std::string path = (sub / name).string();
            const std::string expected = c.shown == "launcher.desktop" ? name : c.shown;
            EXPECT_EQ(BookmarkResolver::displayName(path), expected) << name;
            const auto stamp = BookmarkResolver::fileStamp(path.c_str());
            ASSERT_TRUE(stamp);
            EXPECT_EQ(BookmarkResolver::displayNameOfResolved(path, &*stamp), expected) << name;
        }
    }
    // Something not a file under a launcher's name is never read (a FIFO would block).
    ASSERT_EQ(::mkfifo((folder / "pipe.desktop").c_str(), 0644), 0);
    const std::string pipe = (folder / "pipe.desktop").string();
    const auto pipeStamp = BookmarkResolver::fileStamp(pipe.c_str());
    ASSERT_TRUE(pipeStamp);
    EXPECT_EQ(BookmarkResolver::displayNameOfResolved(pipe, &*pipeStamp), "pipe.desktop");
}

// A batch holds the folder its paths share: each path must still be looked up in its own folder,
// whatever the order, and found in one step (the stamp comes only from that step).
TEST(BookmarkResolver, ABatchLooksEachPathUpInItsOwnFolder) {
    TempFolder root;
    for (const char* folder : {"A", "B"}) {
        fs::create_directories(root / folder);
        for (const char* name : {"1.txt", "2.txt", "same.txt"}) writeText(root / folder / name, folder);
    }
    const std::vector<fs::path> order = {
        root / "A" / "1.txt",    root / "A" / "2.txt", root / "A" / "same.txt",
        root / "B" / "same.txt", root / "B" / "1.txt", root / "A" / "same.txt",
        root / "A" / "1.txt",    root / "B" / "2.txt", root / "B" / "same.txt"};
    std::vector<Bytes> bookmarks;
    for (const auto& path : order) bookmarks.push_back(*BookmarkResolver::makeBookmark(path));
    const BookmarkResolver::Batch batch;
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        struct stat st {};
        ASSERT_EQ(::lstat(order[i].c_str(), &st), 0);
        std::optional<BookmarkResolver::FileStamp> stamp;
        EXPECT_EQ(batch.resolvePath(bookmarks[i], &stamp), order[i].string());
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->ino, st.st_ino);
        const auto again = batch.stampOf(order[i].string());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->ino, st.st_ino);
    }
}

// The real thing where the test may mount (root with CAP_SYS_ADMIN): a file on a tmpfs volume,
// the volume unmounted, a plain folder left under the same path. Skipped elsewhere.
TEST(BookmarkResolver, RealUnmountedVolumeResolvesToNothing) {
    TempFolder folder;
    const fs::path volume = folder / "volume";
    fs::create_directories(volume);
    if (::mount("zandle-test", volume.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    struct Unmount {
        fs::path path;
        bool mounted = true;
        void now() {
            if (mounted) ::umount2(path.c_str(), MNT_DETACH);
            mounted = false;
        }
        ~Unmount() { now(); }
    } unmount{volume};

    writeText(volume / "docs" / "file.txt", "on the volume");
    const auto bookmark = BookmarkResolver::makeBookmark(volume / "docs" / "file.txt");
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(BookmarkResolver::resolve(*bookmark), volume / "docs" / "file.txt");
    const auto volumeMark = BookmarkResolver::makeBookmark(volume);
    ASSERT_TRUE(volumeMark);

    unmount.now();
    EXPECT_FALSE(BookmarkResolver::resolve(*bookmark));
    EXPECT_FALSE(BookmarkResolver::resolve(*volumeMark));
    // Something under the same path on the parent file system is not the volume's file.
    writeText(volume / "docs" / "file.txt", "on the parent");
    EXPECT_FALSE(BookmarkResolver::resolve(*bookmark));
    EXPECT_FALSE(BookmarkResolver::resolve(*volumeMark));
}

TEST(BookmarkResolver, AutomountPointsAreReadFromTheMountTable) {
    const std::string mountinfo =
        "22 1 252:1 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 22 0:35 / /mnt/nas rw,relatime shared:20 - autofs systemd-1 rw,fd=48,pgrp=1,timeout=0\n"
        "41 22 0:36 / /media/My\\040Disk rw shared:21 master:3 - autofs /etc/auto.misc rw\n"
        "42 40 0:50 / /mnt/nas rw,relatime shared:22 - nfs4 nas:/export rw\n"
        "43 22 0:37 / / rw - autofs weird rw\n"
        "garbage line\n";
    EXPECT_EQ(BookmarkResolver::automountPointsIn(mountinfo),
              (std::vector<std::string>{"/mnt/nas", "/media/My Disk"}));
    EXPECT_TRUE(BookmarkResolver::automountPointsIn("").empty());
}

namespace {

// Birth times off for one test, as on file systems that do not record them.
struct WithoutBirthTimes {
    WithoutBirthTimes() { BookmarkResolver::setBirthTimesReadable(false); }
    ~WithoutBirthTimes() { BookmarkResolver::setBirthTimesReadable(true); }
};

// The bookmark of `existing`, rewritten to record `gone` (a name of the same length) instead:
// what a bookmark of a deleted file looks like once another file got its inode number.
Bytes bookmarkRecordingOtherName(const fs::path& existing, const std::string& gone) {
    auto bytes = BookmarkResolver::makeBookmark(existing);
    EXPECT_TRUE(bytes);
    const std::string name = existing.filename().string();
    EXPECT_EQ(name.size(), gone.size());
    std::string text(bytes->begin(), bytes->end());
    const auto at = text.find(existing.string());
    EXPECT_NE(at, std::string::npos);
    text.replace(at + existing.string().size() - name.size(), name.size(), gone);
    return Bytes(text.begin(), text.end());
}

}  // namespace

// An inode number found under another name is the recorded file only when its birth time says
// so; a number alone is reused by the next file made in the folder.
TEST(BookmarkResolver, InodeNumberAloneIsNoProofOfARename) {
    TempFolder folder;
    writeText(folder / "other.txt", "an unrelated file");
    {
        WithoutBirthTimes off;
        const Bytes forged = bookmarkRecordingOtherName(folder / "other.txt", "gone1.txt");
        EXPECT_EQ(BookmarkResolver::resolve(forged), std::nullopt);
    }
    struct statx stx {};
    ASSERT_EQ(::statx(AT_FDCWD, folder.path().c_str(), 0, STATX_BTIME, &stx), 0);
    if (stx.stx_mask & STATX_BTIME) {
        // With birth times the same bookmark names the file it was made for: a real rename.
        const Bytes renamed = bookmarkRecordingOtherName(folder / "other.txt", "gone1.txt");
        EXPECT_EQ(BookmarkResolver::resolve(renamed), folder / "other.txt");
    }
}
