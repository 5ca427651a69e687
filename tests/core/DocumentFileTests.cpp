// How fences.json is read and written when it is not a plain, small, writable file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/EventLoop.h"
#include "ZandleCore/Store/FenceStore.h"
#include "tests/core/support/StoreFixture.h"

namespace zandle {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> setAsideIn(const fs::path& directory) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().starts_with("fences.json.unreadable-"))
            found.push_back(entry.path());
    return found;
}

std::vector<std::string> temporariesIn(const fs::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

struct OddDocument {
    const char* name;
    std::function<void(const fs::path& file)> make;
    std::function<bool(const fs::path& setAside)> isTheOddOne;
};

// A FIFO, a link to an endless device or a file too big to be a document must neither hang the
// start nor be read whole; each is kept aside, and the first save writes a real document.
TEST(DocumentFile, OddDocumentIsSetAsideWithoutBeingRead) {
    const std::vector<OddDocument> cases = {
        {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero"; }},
        {"a valid document padded past 64 MB",
         [](const fs::path& f) {
             std::ofstream out(f, std::ios::binary);
             out << *encodeDocument(FenceDocument{});
             const std::string spaces(1 << 20, ' ');
             for (int i = 0; i < 65; ++i) out << spaces;
         },
         [](const fs::path& p) { return fs::file_size(p) > 64u * 1024 * 1024; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::StoreFixture f;
        const fs::path file = f.directory / "fences.json";
        c.make(file);
        // In a child with an alarm, so that a hang fails the case instead of the whole run.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::alarm(20);
            auto loop = std::make_shared<EventLoop>();
            auto store = FenceStore::create(loop, f.folders, f.directory);
            if (!store->document().fences.empty()) ::_exit(2);
            store->updateSettings([](AppSettings& s) { s.globalIconSize = 77; });
            store->saveNow();
            store->waitForSaves();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
            // Let a reader stuck on the FIFO go, then fail.
            const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            FAIL() << "start-up hung on the document";
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const auto aside = setAsideIn(f.directory);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(c.isTheOddOne(aside[0]));
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        const auto decoded = decodeDocument(test::readText(file));
        ASSERT_TRUE(decoded.document);
        EXPECT_EQ(decoded.document->settings.globalIconSize, 77);
    }
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name (in the store) → its text
    std::string target;                                      // where the document really is, from root
};

// Dotfile managers keep the document elsewhere and link to it: saving goes through the link,
// which stays a link.
TEST(DocumentFile, SavingThroughASymlinkKeepsTheLinkAndWritesItsTarget) {
    const std::vector<LinkCase> cases = {
        {"relative link", {{"fences.json", "../../dotfiles/fences.json"}}, "dotfiles/fences.json"},
        {"absolute link",
         {{"fences.json", "<root>/dotfiles/zandle/fences.json"}},
         "dotfiles/zandle/fences.json"},
        {"chain of two links",
         {{"fences.json", "middle.json"}, {"middle.json", "../../dotfiles/real.json"}},
         "dotfiles/real.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::StoreFixture f;
        const fs::path target = f.root.path() / c.target;
        test::writeText(target, *encodeDocument(FenceDocument{}));
        for (const auto& [name, text] : c.links) {
            std::string linkText = text;
            if (linkText.starts_with("<root>")) linkText = f.root.path().string() + linkText.substr(6);
            fs::create_symlink(linkText, f.directory / name);
        }
        auto& store = f.open();
        store.addFence(test::makeFence("linked"));
        store.saveNow();
        store.waitForSaves();

        for (const auto& [name, text] : c.links) EXPECT_TRUE(fs::is_symlink(f.directory / name)) << name;
        const auto decoded = decodeDocument(test::readText(target));
        ASSERT_TRUE(decoded.document);
        ASSERT_EQ(decoded.document->fences.size(), 1u);
        EXPECT_EQ(decoded.document->fences[0].title, "linked");
        EXPECT_EQ(temporariesIn(f.directory), std::vector<std::string>{});
        EXPECT_EQ(temporariesIn(target.parent_path()), std::vector<std::string>{});
        EXPECT_TRUE(setAsideIn(f.directory).empty());
    }
}

int countLines(const std::string& text, const std::string& start) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size()) ++n;
    return n;
}

// Saving fails while the store's folder is gone: one line per streak of failures, with the
// reason, and the next change tries again.
TEST(DocumentFile, FailedSavesAreReportedOncePerStreak) {
    test::StoreFixture f;
    auto& store = f.open();
    const std::string line = "Zandle: could not save " + (f.directory / "fences.json").string() + ": ";

    testing::internal::CaptureStderr();
    fs::remove_all(f.directory);
    store.updateSettings([](AppSettings& s) { s.globalIconSize = 1; });
    store.saveNow();
    store.waitForSaves();
    store.updateSettings([](AppSettings& s) { s.globalIconSize = 2; });
    store.saveNow();
    store.waitForSaves();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(said, line), 1) << said;
    EXPECT_NE(said.find(line + "No such file or directory\n"), std::string::npos) << said;

    testing::internal::CaptureStderr();
    fs::create_directories(f.directory);
    store.updateSettings([](AppSettings& s) { s.globalIconSize = 3; });
    store.saveNow();
    store.waitForSaves();
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_EQ(decodeDocument(test::readText(f.directory / "fences.json")).document->settings.globalIconSize,
              3);

    testing::internal::CaptureStderr();
    fs::remove_all(f.directory);
    test::writeText(f.directory, "a file where the folder was");
    store.saveNow();
    store.waitForSaves();
    store.saveNow();
    store.waitForSaves();
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(said, line), 1) << said;
    EXPECT_NE(said.find(line + "Not a directory\n"), std::string::npos) << said;
}

}  // namespace
}  // namespace zandle
