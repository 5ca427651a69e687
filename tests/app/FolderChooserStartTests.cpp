/*
 * Checks, through a table of cases, which folder the folder chooser opens at: the current folder,
 * else the Desktop, else home. The current folder and the Desktop are each used only when the path
 * is absolute and exists as a folder.
 */
#include <gtest/gtest.h>

#include <set>

#include "Zandle/Prompts.h"

namespace zandle {
namespace {

struct StartCase {
    const char* name;
    std::optional<Path> current;
    std::optional<Path> desktop;
    std::set<Path> folders;  // what exists as a folder
    Path expected;
};

TEST(FolderChooserStart, PrefersTheCurrentFolderThenTheDesktopThenHome) {
    const Path home = "/home/ann";
    const Path desktop = "/home/ann/Desktop";
    const Path photos = "/home/ann/Photos";
    // The last two cases list relative and empty paths as folders, yet both must still fall
    // through to home.
    const std::vector<StartCase> cases = {
        {"current portal folder", photos, desktop, {photos, desktop, home}, photos},
        {"no portal yet", std::nullopt, desktop, {photos, desktop, home}, desktop},
        {"portal folder gone", photos, desktop, {desktop, home}, desktop},
        {"no Desktop folder", std::nullopt, desktop, {home}, home},
        {"no Desktop known", std::nullopt, std::nullopt, {home}, home},
        {"portal gone, no Desktop", photos, desktop, {home}, home},
        {"relative paths are never used", Path("Photos"), Path("Desktop"), {"Photos", "Desktop", home}, home},
        {"empty Desktop path", std::nullopt, Path(), {Path(), home}, home},
    };
    for (const StartCase& c : cases) {
        // Folder checks answer from the case's set alone, so no real file system is touched.
        const auto isFolder = [&](const Path& path) { return c.folders.count(path) > 0; };
        EXPECT_EQ(folderChooserStart(c.current, c.desktop, home, isFolder), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zandle
