#include <gtest/gtest.h>

#include <set>

#include "Zandle/Prompts.h"

namespace zandle {
namespace {

struct StartCase {
    const char* name;
    std::optional<Url> current;
    std::optional<Url> desktop;
    std::set<Url> folders;  // what exists as a folder
    Url expected;
};

TEST(FolderChooserStart, PrefersTheCurrentFolderThenTheDesktopThenHome) {
    const Url home = "/home/ann";
    const Url desktop = "/home/ann/Desktop";
    const Url photos = "/home/ann/Photos";
    const std::vector<StartCase> cases = {
        {"current portal folder", photos, desktop, {photos, desktop, home}, photos},
        {"no portal yet", std::nullopt, desktop, {photos, desktop, home}, desktop},
        {"portal folder gone", photos, desktop, {desktop, home}, desktop},
        {"no Desktop folder", std::nullopt, desktop, {home}, home},
        {"no Desktop known", std::nullopt, std::nullopt, {home}, home},
        {"portal gone, no Desktop", photos, desktop, {home}, home},
        {"relative paths are never used", Url("Photos"), Url("Desktop"), {"Photos", "Desktop", home}, home},
        {"empty Desktop path", std::nullopt, Url(), {Url(), home}, home},
    };
    for (const StartCase& c : cases) {
        const auto isFolder = [&](const Url& path) { return c.folders.count(path) > 0; };
        EXPECT_EQ(folderChooserStart(c.current, c.desktop, home, isFolder), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zandle
