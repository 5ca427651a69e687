// The name and kind orders keep each item's name and sort key while its file is unchanged, and
// pick up every change that shows a different name: a rename, a launcher's new Name=, a file
// replaced by another under its name, a file gone. The order with the cache must always be the
// order the uncached resolution gives.

#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/NameOrder.h"
#include "tests/core/support/StoreFixture.h"

namespace zandle {
namespace {

namespace fs = std::filesystem;

std::string launcher(const std::string& name) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n";
}

struct Shelf : test::StoreFixture {
    fs::path files = root / "files";
    Fence fence;

    Shelf() {
        fs::create_directories(files);
        open();
        test::writeText(files / "b.txt", "b");
        test::writeText(files / "c.txt", "c");
        test::writeText(files / "tool.desktop", launcher("Apple"));
        test::writeText(files / "gone.txt", "g");
        fence = store->addFence(test::makeFence("shelf"));
        store->addItemsBlocking(
            {files / "b.txt", files / "c.txt", files / "tool.desktop", files / "gone.txt"}, fence.id, false);
        fence = *store->fence(fence.id);
    }

    std::vector<std::string> shown(FenceSortOrder order) {
        Fence f = fence;
        f.sortOrder = order;
        std::vector<std::string> names;
        for (const auto& item : store->visibleItems(f)) names.push_back(store->resolvedName(item));
        return names;
    }
    // The same order from the uncached resolution of every item.
    std::vector<std::string> expectedByName() {
        std::vector<std::string> names;
        for (const auto& item : *fence.source.itemList()) names.push_back(store->resolvedName(item));
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return NameOrder::compareStandard(a, b) < 0;
        });
        return names;
    }
};

TEST(ItemNameCache, TheOrderFollowsEveryChangeOfAFile) {
    struct Case {
        const char* name;
        std::function<void(Shelf&)> change;
        std::vector<std::string> byName;
    };
    // Managed items: the files are in the fence's storage folder.
    const auto stored = [](Shelf& s, const char* name) { return s.store->itemsDirectory(s.fence.id) / name; };
    const std::vector<Case> cases = {
        {"nothing", [](Shelf&) {}, {"Apple", "b.txt", "c.txt", "gone.txt"}},
        {"a launcher names itself anew",
         [&](Shelf& s) { test::writeText(stored(s, "tool.desktop"), launcher("Zebra")); },
         {"b.txt", "c.txt", "gone.txt", "Zebra"}},
        {"a launcher replaced by a new file under its name",
         [&](Shelf& s) {
             test::writeText(s.root / "new.desktop", launcher("Mango"));
             fs::rename(s.root / "new.desktop", stored(s, "tool.desktop"));
         },
         {"b.txt", "c.txt", "gone.txt", "Mango"}},
        {"a file deleted shows its fallback name",
         [&](Shelf& s) {
             fs::remove(stored(s, "gone.txt"));
             test::writeText(stored(s, "a-new-file.txt"), "n");
         },
         {"Apple", "b.txt", "c.txt", "gone.txt"}},
        {"a file renamed", [&](Shelf& s) { fs::rename(stored(s, "c.txt"), stored(s, "0.txt")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shelf s;
        ASSERT_EQ(s.shown(FenceSortOrder::name), s.expectedByName());  // fills the cache
        c.change(s);
        const auto after = s.shown(FenceSortOrder::name);
        EXPECT_EQ(after, s.expectedByName());
        if (!c.byName.empty()) {
            EXPECT_EQ(after, c.byName);
        }
    }
}

// A launcher is named by its content, read through a link to it; an empty one by its file name.
TEST(ItemNameCache, LinkedAndEmptyLaunchersSortByTheirShownNames) {
    test::StoreFixture s;
    s.open();
    const fs::path files = s.root / "files";
    fs::create_directories(files);
    test::writeText(s.root / "target.desktop", launcher("Zulu"));
    fs::create_symlink(s.root / "target.desktop", files / "a-link.desktop");
    test::writeText(files / "empty.desktop", "");
    test::writeText(files / "m.txt", "m");
    Fence fence = s.store->addFence(test::makeFence("launchers"));
    s.store->addItemsBlocking({files / "a-link.desktop", files / "empty.desktop", files / "m.txt"}, fence.id,
                              false);
    fence = *s.store->fence(fence.id);
    fence.sortOrder = FenceSortOrder::name;
    for (int pass = 0; pass < 2; ++pass) {  // made, then from the cache
        std::vector<std::string> names;
        for (const auto& item : s.store->visibleItems(fence)) names.push_back(s.store->resolvedName(item));
        EXPECT_EQ(names, (std::vector<std::string>{"empty.desktop", "m.txt", "Zulu"})) << pass;
    }
}

TEST(ItemNameCache, UnchangedFilesAreNotResolvedAgain) {
    Shelf s;
    s.shown(FenceSortOrder::name);
    const auto before = BookmarkResolver::resolutionCount();
    s.shown(FenceSortOrder::name);
    s.shown(FenceSortOrder::kind);
    // Only the 4 calls of resolvedName per pass resolve: visibleItems takes every name from the cache.
    EXPECT_EQ(BookmarkResolver::resolutionCount() - before, 2u * 4u);
}

TEST(ItemNameCache, TheKindOrderFollowsARename) {
    Shelf s;
    const std::vector<std::string> before = s.shown(FenceSortOrder::kind);
    EXPECT_EQ(before, (std::vector<std::string>{"Apple", "b.txt", "c.txt", "gone.txt"}));
    const fs::path storage = s.store->itemsDirectory(s.fence.id);
    // Renamed in place; where the file system reports birth times the item follows the rename.
    fs::rename(storage / "b.txt", storage / "b.zip");
    const auto after = s.shown(FenceSortOrder::kind);
    const bool followed = std::find(after.begin(), after.end(), "b.zip") != after.end();
    if (followed)
        EXPECT_EQ(after, (std::vector<std::string>{"Apple", "c.txt", "gone.txt", "b.zip"}));
    else  // not found any more: after every item that resolves
        EXPECT_EQ(after, (std::vector<std::string>{"Apple", "c.txt", "gone.txt", "b.txt"}));
}

// In a private mount namespace (a child process), a file system mounted after the first look is
// seen at the next look, without the table being read in between.
TEST(MountPoints, AChangeOfTheMountTableIsPickedUp) {
    const test::TempFolder root;
    const fs::path point = root / "point";
    fs::create_directories(point);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);  // no mount namespace here
        BookmarkResolver::MountPoints points({"tmpfs", "ramfs"});
        const auto before = points.current();
        if (std::find(before->begin(), before->end(), point.string()) != before->end()) ::_exit(2);
        if (::mount("none", point.c_str(), "ramfs", 0, nullptr) != 0) ::_exit(77);
        const auto after = points.current();
        const bool seen = std::find(after->begin(), after->end(), point.string()) != after->end();
        const auto again = points.current();
        ::umount(point.c_str());
        ::_exit(seen && again == after ? 0 : 1);  // read once per change, not per look
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace for this test";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(MountPoints, TypesAreReadFromTheMountTable) {
    const std::string table =
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "40 22 0:35 / /proc/sys/fs/binfmt_misc rw - autofs systemd-1 rw,fd=29\n"
        "41 1 0:36 / /mnt/with\\040space rw shared:5 - autofs auto rw\n"
        "42 1 0:37 / /run/user rw - tmpfs tmpfs rw\n";
    EXPECT_EQ(BookmarkResolver::mountPointsIn(table, {"autofs"}),
              (std::vector<std::string>{"/proc/sys/fs/binfmt_misc", "/mnt/with space"}));
    EXPECT_EQ(BookmarkResolver::mountPointsIn(table, {"tmpfs", "proc"}),
              (std::vector<std::string>{"/proc", "/run/user"}));
}

}  // namespace
}  // namespace zandle
