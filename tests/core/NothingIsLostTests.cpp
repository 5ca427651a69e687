// "Nothing is lost": a seeded random walk of a few hundred mixed operations over fences, storage
// folders, portals and outside changes, with the desktop and one portal on a tmpfs (/dev/shm) and the
// store on the disk, so that many moves cross file systems. After every step every file that exists
// must still exist somewhere (counted by content), and after a reconcile no managed item points at a
// missing file and every visible storage entry has an item. Set ZANDLE_SEED to replay another walk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/PathRules.h"
#include "tests/core/support/FileServicesHarness.h"

using namespace zandle;
using namespace zandle::test;
namespace fs = std::filesystem;

namespace {

std::uint64_t contentHash(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

class Walk {
public:
    explicit Walk(std::uint64_t seed) : random_(seed), shm_("/dev/shm"), h_() {
        desktop_ = shm_ / "Desktop";  // tmpfs: every return to the desktop crosses file systems
        outside_ = h_.root / "Outside";
        shmOutside_ = shm_ / "Outside";
        portalFolders_ = {h_.root / "PortalDisk", shm_ / "PortalShm"};
        for (const auto& f : {desktop_, outside_, shmOutside_, portalFolders_[0], portalFolders_[1]})
            fs::create_directories(f);
        h_.store.reset();
        h_.store = FenceStore::create(h_.loop, SystemFolders{h_.data, desktop_}, h_.data / "Zandle");
        for (int i = 0; i < 3; ++i) collections_.push_back(h_.addCollection("c" + std::to_string(i)).id);
        for (int i = 0; i < 2; ++i) {
            const Uuid id = h_.addCollection("p" + std::to_string(i)).id;
            h_.store->makePortalBlocking(id, portalFolders_[static_cast<std::size_t>(i)]);
            portals_.push_back(id);
        }
    }

    void run(int steps) {
        for (step_ = 0; step_ < steps; ++step_) {
            const std::string what = oneStep();
            h_.drain();
            checkNothingLost(what);
            if (::testing::Test::HasFatalFailure()) return;
            if (step_ % 10 == 9) checkAfterReconcile(what);
            if (::testing::Test::HasFatalFailure()) return;
        }
        h_.loop->runFor(300ms);  // the watchers' last callbacks
        h_.drain();
        checkNothingLost("end");
        checkAfterReconcile("end");
        std::size_t items = 0, managed = 0;
        for (const auto& id : collections_)
            for (const auto& item : h_.items(id)) ++items, managed += item.managed;
        std::size_t shown = 0;
        for (const auto& [id, list] : h_.store->portalContents()) shown += list.size();
        std::cout << "[ walk     ] " << allFiles().size() << " files, " << items << " items (" << managed
                  << " managed), " << shown << " portal entries\n";
    }

private:
    std::mt19937_64 random_;
    TempFolder shm_;
    StoreHarness h_;
    fs::path desktop_, outside_, shmOutside_;
    std::vector<fs::path> portalFolders_;
    std::vector<Uuid> collections_, portals_;
    std::map<std::uint64_t, int> expected_;  // content hash → how many files hold it
    int step_ = 0;
    int made_ = 0;

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool coin() { return pick(2) == 0; }

    std::vector<fs::path> roots() const {
        return {desktop_,          outside_,          shmOutside_,
                portalFolders_[0], portalFolders_[1], h_.data / "Zandle" / "FencedItems"};
    }
    // Every regular file under the roots, with its content.
    std::vector<std::pair<fs::path, std::string>> allFiles() const {
        std::vector<std::pair<fs::path, std::string>> files;
        for (const auto& root : roots()) {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(root, error);
                 it != fs::recursive_directory_iterator(); it.increment(error)) {
                if (error) break;
                if (it->is_regular_file() && !it->is_symlink())
                    files.emplace_back(it->path(), readText(it->path()));
            }
        }
        return files;
    }
    // Top-level entries of a folder (files and folders), hidden ones left out.
    std::vector<fs::path> entries(const fs::path& folder) const {
        std::vector<fs::path> result;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().filename().string().front() != '.') result.push_back(entry.path());
        std::sort(result.begin(), result.end());
        return result;
    }
    fs::path storageOf(const Uuid& id) const { return h_.store->itemsDirectory(id); }
    fs::path anyOutsideFolder() {
        const fs::path folders[] = {desktop_, outside_, shmOutside_};
        return folders[pick(3)];
    }

    void makeFile(const fs::path& path) {
        const std::string content = "file " + std::to_string(made_++) + " " + std::to_string(random_());
        writeText(path, content);
        ++expected_[contentHash(content)];
    }
    std::string freshName() {
        static const char* names[] = {"report.pdf",     "notes.txt", "a.txt",
                                      "archive.tar.gz", "photo.jpg", "Makefile"};
        return names[pick(6)];
    }
    fs::path freeSpot(const fs::path& folder, const std::string& name) {
        fs::path path = folder / name;
        for (int n = 2; entryExists(path); ++n) path = folder / (name + "-" + std::to_string(n));
        return path;
    }

    std::vector<fs::path> someEntries(const fs::path& folder, std::size_t most) {
        auto all = entries(folder);
        std::shuffle(all.begin(), all.end(), random_);
        if (all.size() > most) all.resize(most);
        return all;
    }

    std::string oneStep() {
        std::size_t op = pick(16);
        if (op >= 12) op = op < 14 ? 0 : 1;  // more new files and drops keep the fences populated
        switch (op) {
            case 0: {  // a new file or folder appears outside
                const fs::path folder = anyOutsideFolder();
                if (pick(4) == 0) {
                    const fs::path dir = freeSpot(folder, "Photos");
                    makeFile(dir / "one.jpg");
                    makeFile(dir / "two.jpg");
                    return "new folder " + dir.string();
                }
                const fs::path file = freeSpot(folder, freshName());
                makeFile(file);
                return "new file " + file.string();
            }
            case 1:
            case 2: {  // files dropped onto a collection fence
                auto urls = someEntries(anyOutsideFolder(), 1 + pick(3));
                if (coin() && !urls.empty()) urls.push_back(urls.front());  // the same file twice
                const Uuid fence = collections_[pick(collections_.size())];
                if (coin())
                    h_.store->addItems(urls, fence, true);
                else
                    h_.store->addItemsBlocking(urls, fence, true);
                return "add " + std::to_string(urls.size());
            }
            case 3: {  // an item removed, with or without its file going back to the desktop
                const Uuid fence = collections_[pick(collections_.size())];
                const auto items = h_.items(fence);
                if (items.empty()) return "remove (none)";
                const bool giveBack = pick(4) != 0;
                h_.store->removeItem(items[pick(items.size())].id, fence, giveBack);
                return giveBack ? "remove to desktop" : "remove keeping file";
            }
            case 4: {  // renamed in the storage folder outside the application
                const auto files = someEntries(storageOf(collections_[pick(collections_.size())]), 1);
                if (files.empty()) return "rename (none)";
                fs::rename(files[0],
                           freeSpot(files[0].parent_path(), "renamed " + files[0].filename().string()));
                return "outside rename";
            }
            case 5: {  // deleted for good outside the application (the one way a file may go)
                const auto files = someEntries(storageOf(collections_[pick(collections_.size())]), 1);
                if (files.empty() || fs::is_directory(files[0])) return "delete (none)";
                --expected_[contentHash(readText(files[0]))];
                fs::remove(files[0]);
                return "outside delete";
            }
            case 6: {  // copied into a storage folder
                const auto files = someEntries(anyOutsideFolder(), 1);
                if (files.empty() || fs::is_directory(files[0])) return "copy (none)";
                const fs::path folder = storageOf(collections_[pick(collections_.size())]);
                fs::create_directories(folder);
                fs::copy_file(files[0], freeSpot(folder, files[0].filename().string()));
                ++expected_[contentHash(readText(files[0]))];
                return "outside copy in";
            }
            case 7: {  // dragged out of a storage folder
                const auto files = someEntries(storageOf(collections_[pick(collections_.size())]), 1);
                if (files.empty()) return "drag out (none)";
                fs::rename(files[0], freeSpot(outside_, files[0].filename().string()));
                return "outside drag out";
            }
            case 8: {
                h_.store->reconcileManagedStorage(collections_[pick(collections_.size())]);
                return "reconcile";
            }
            case 9: {  // files dropped onto a portal
                const Uuid portal = portals_[pick(portals_.size())];
                auto urls = someEntries(anyOutsideFolder(), 1 + pick(2));
                if (coin())
                    h_.store->moveIntoPortal(portal, urls);
                else
                    h_.store->moveIntoPortalBlocking(portal, urls);
                return "portal drop";
            }
            case 10: {  // a fence removed, its files to the desktop or left in storage
                const std::size_t i = pick(collections_.size());
                const Uuid fence = collections_[i];
                const bool keep = pick(3) == 0;
                if (keep)
                    h_.store->removeFenceKeepingFiles(fence);
                else
                    h_.store->removeFence(fence);
                collections_[i] = h_.addCollection("again").id;
                return keep ? "remove fence keeping files" : "remove fence";
            }
            default: {  // an item moved to another fence: removed without return, added there
                const Uuid from = collections_[pick(collections_.size())];
                const Uuid to = collections_[pick(collections_.size())];
                const auto items = h_.items(from);
                if (items.empty()) return "move to fence (none)";
                const FenceItem item = items[pick(items.size())];
                const auto url = h_.store->resolvedURL(item);
                h_.store->removeItem(item.id, from, false);
                if (url) h_.store->addItems({*url}, to, true);
                return "move between fences";
            }
        }
    }

    void checkNothingLost(const std::string& what) {
        std::map<std::uint64_t, int> found;
        for (const auto& [path, content] : allFiles()) ++found[contentHash(content)];
        std::erase_if(expected_, [](const auto& e) { return e.second == 0; });
        ASSERT_EQ(found, expected_) << "step " << step_ << " (" << what << ")";
    }

    void checkAfterReconcile(const std::string& what) {
        for (const auto& id : collections_) h_.store->reconcileManagedStorage(id);
        h_.drain();
        for (const auto& id : collections_) {
            std::set<std::string> resolved;
            for (const auto& item : h_.items(id)) {
                const auto url = BookmarkResolver::resolve(item.bookmark);
                if (url) resolved.insert(PathRules::standardized(*url));
                if (!item.managed) continue;
                ASSERT_TRUE(url) << "step " << step_ << " (" << what << "): managed item "
                                 << item.fallbackName << " does not resolve";
                EXPECT_TRUE(h_.store->isManagedURL(*url, id)) << url->string();
                EXPECT_TRUE(entryExists(*url)) << url->string();
            }
            for (const auto& entry : entries(storageOf(id)))
                EXPECT_TRUE(resolved.count(PathRules::standardized(entry)))
                    << "step " << step_ << " (" << what << "): no item for " << entry;
        }
    }
};

std::uint64_t seedFromEnvironment() {
    if (const char* text = std::getenv("ZANDLE_SEED")) return std::strtoull(text, nullptr, 10);
    return 20261213;
}

}  // namespace

TEST(NothingIsLost, RandomizedOperationsAcrossTmpfsAndDisk) {
    const std::uint64_t seed = seedFromEnvironment();
    SCOPED_TRACE("ZANDLE_SEED=" + std::to_string(seed));
    Walk walk(seed);
    walk.run(400);
}
