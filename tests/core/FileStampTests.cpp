#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "ZandleCore/Files/FileStamp.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

namespace fs = std::filesystem;

FileIdentity identityFromStat(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return fileIdentityOf(st);
}

// The bookmarks read identities with statx, the safe moves with stat: both must name an object
// alike, or a check that spans the two would see two objects in one.
TEST(FileIdentity, OneObjectHasOneIdentityHoweverItIsLookedAt) {
    const test::TempFolder folder;
    test::writeText(folder / "a.txt", "a");
    test::writeText(folder / "b.txt", "b");
    fs::create_hard_link(folder / "a.txt", folder / "link-to-a.txt");
    fs::create_symlink(folder / "a.txt", folder / "symlink-to-a.txt");

    std::map<FileIdentity, std::string> byIdentity;
    for (const char* name : {"a.txt", "b.txt", "link-to-a.txt", "symlink-to-a.txt"}) {
        const fs::path path = folder / name;
        const auto stat = statObject(AT_FDCWD, path.c_str());
        ASSERT_TRUE(stat) << name;
        EXPECT_EQ(stat->stamp.identity(), identityFromStat(path)) << name;
        EXPECT_EQ(statObject(AT_FDCWD, path.c_str(), false)->stamp.identity(), stat->stamp.identity())
            << name;
        byIdentity.emplace(stat->stamp.identity(), name);
    }
    // The hard link is the same object, the symbolic link an object of its own.
    EXPECT_EQ(byIdentity.size(), 3u);
    EXPECT_EQ(identityFromStat(folder / "link-to-a.txt"), identityFromStat(folder / "a.txt"));
    EXPECT_NE(identityFromStat(folder / "symlink-to-a.txt"), identityFromStat(folder / "a.txt"));
    // The same inode number on another device is another object.
    const FileIdentity a = identityFromStat(folder / "a.txt");
    EXPECT_NE(a, (FileIdentity{a.device + 1, a.inode}));
    EXPECT_FALSE(statObject(AT_FDCWD, (folder / "missing").c_str()));
}

TEST(FileStamp, BirthTimesAreLeftOutWhileNotRead) {
    const test::TempFolder folder;
    test::writeText(folder / "a.txt", "a");
    const std::string path = (folder / "a.txt").string();
    setBirthTimesReadable(false);
    const auto without = statObject(AT_FDCWD, path.c_str());
    setBirthTimesReadable(true);
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->birth.known());
    struct statx stx {};
    ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &stx), 0);
    if (!(stx.stx_mask & STATX_BTIME)) GTEST_SKIP() << "this file system records no birth times";
    const auto with = statObject(AT_FDCWD, path.c_str());
    ASSERT_TRUE(with);
    EXPECT_EQ(with->birth, (BirthTime{stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec}));
}

}  // namespace
}  // namespace zandle
