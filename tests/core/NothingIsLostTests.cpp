// "Nothing is lost": a seeded random walk of a few hundred mixed operations over fences, storage
// folders, portals and outside changes, with the desktop and one portal on a tmpfs (/dev/shm) and the
// store on the disk, so that many moves cross file systems. After every step every file that exists
// must still exist somewhere (counted by content), and after a reconcile no managed item points at a
// missing file and every visible storage entry has an item. A second workload moves files back and
// forth across the same boundary while another program changes them. Set ZANDLE_SEED to replay
// another walk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "ZandleCore/Files/BookmarkResolver.h"
#include "ZandleCore/Files/PathRules.h"
#include "ZandleCore/Files/SafeMove.h"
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

// ---- an outside writer changing sources while they cross file systems ----

namespace {

// Files of "lineages": every file starts with its lineage's header line and every change appends
// a line, so each version's content is unique and tells which file it is a version of.
class OutsideWriter {
public:
    OutsideWriter(std::vector<fs::path> roots, std::uint64_t seed)
        : roots_(std::move(roots)), random_(seed) {}

    std::string newLineage(const fs::path& path, std::size_t size) {
        std::lock_guard lock(mutex_);
        return createLocked(path, size);
    }
    void start() {
        thread_ = std::thread([this] {
            while (!stop_) {
                changeOne();
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
    }
    void stopAndJoin() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int changes() const { return changes_; }

    // Nothing lost: each lineage's latest version is somewhere, or, when the writer's last write
    // went into a file already removed (as into any file deleted under an editor), the version
    // before it. Nothing duplicated: no version is anywhere twice. Empty files are no version of
    // anything (a file is empty only between being made and written), so they may repeat.
    void check(const std::vector<std::pair<fs::path, std::string>>& files) const {
        std::map<std::uint64_t, std::vector<fs::path>> where;
        for (const auto& [path, content] : files) where[contentHash(content)].push_back(path);
        for (const auto& [hash, paths] : where) {
            if (hash == contentHash("")) continue;
            EXPECT_EQ(paths.size(), 1u) << "the same version in " << paths.size()
                                        << " places: " << paths.front() << " and " << paths.back();
        }
        for (const auto& [id, lineage] : lineages_) {
            const bool latest = where.count(lineage.latest) != 0;
            const bool previous = lineage.uncertain && where.count(lineage.previous) != 0;
            EXPECT_TRUE(latest || previous)
                << "lineage " << id << " lost (last change: " << lineage.lastChange << " at " << lineage.where
                << ")";
        }
    }

private:
    struct Lineage {
        std::uint64_t latest = 0;
        std::uint64_t previous = 0;
        bool uncertain = false;
        std::string lastChange;
        fs::path where;
    };

    std::string createLocked(const fs::path& path, std::size_t size) {
        const int id = next_++;
        std::string content = "lineage " + std::to_string(id) + "\n";
        content.resize(size, static_cast<char>('a' + id % 26));
        content += "\n";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return {};
        const bool written =
            ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        struct stat st {};
        const bool removed = ::fstat(fd, &st) == 0 && st.st_nlink == 0;
        ::close(fd);
        if (!written) return {};
        // A file moved away while still empty, before its content was written, took the empty
        // version with it, and the content went into a file already removed, as an append may.
        lineages_[id] = {contentHash(content), contentHash(""), removed, "made", path};
        return content;
    }

    // A visible regular file or folder (one level into folders) under the roots.
    std::vector<fs::path> visible(bool folders) const {
        std::vector<fs::path> found;
        for (const auto& root : roots_) {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(root, error);
                 it != fs::recursive_directory_iterator(); it.increment(error)) {
                if (error) break;
                if (it->path().filename().string().front() == '.') {
                    if (it->is_directory(error)) it.disable_recursion_pending();
                    continue;
                }
                const bool isFolder = it->is_directory(error) && !it->is_symlink(error);
                if (isFolder == folders && (folders || it->is_regular_file(error)))
                    found.push_back(it->path());
            }
        }
        return found;
    }

    static int lineageOf(const std::string& content) {
        if (!content.starts_with("lineage ")) return -1;
        return std::atoi(content.c_str() + 8);
    }

    void changeOne() {
        std::lock_guard lock(mutex_);
        const int kind = std::uniform_int_distribution<int>(0, 5)(random_);
        if (kind == 5) {  // a new file written into a folder, perhaps one being moved
            const auto folders = visible(true);
            if (folders.empty()) return;
            const fs::path folder =
                folders[std::uniform_int_distribution<std::size_t>(0, folders.size() - 1)(random_)];
            if (std::find(roots_.begin(), roots_.end(), folder) != roots_.end()) return;
            createLocked(folder / ("new " + std::to_string(next_) + ".txt"), 4096);
            return;
        }
        const auto files = visible(false);
        if (files.empty()) return;
        const fs::path path = files[std::uniform_int_distribution<std::size_t>(0, files.size() - 1)(random_)];
        const std::string line = "change " + std::to_string(++changes_) + "\n";
        if (kind <= 2) {  // an append through the open file
            const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) return;
            std::string content;
            char buffer[1 << 16];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                content.append(buffer, static_cast<std::size_t>(n));
            const int id = lineageOf(content);
            if (id >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
                struct stat st {};
                ::fstat(fd, &st);
                lineages_[id] = {contentHash(content + line), contentHash(content), st.st_nlink == 0,
                                 "append", path};
            }
            ::close(fd);
            return;
        }
        // An editor's save: a new file beside it, renamed over it.
        std::string content;
        {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) return;
            char buffer[1 << 16];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                content.append(buffer, static_cast<std::size_t>(n));
            ::close(fd);
        }
        const int id = lineageOf(content);
        if (id < 0) return;
        const fs::path temporary = path.parent_path() / (".save-" + std::to_string(changes_));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const std::string saved = content + line;
        const bool written = ::write(fd, saved.data(), saved.size()) == static_cast<ssize_t>(saved.size());
        ::close(fd);
        if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
            ::unlink(temporary.c_str());
            return;
        }
        lineages_[id] = {contentHash(saved), contentHash(content), false, "save by rename", path};
    }

    std::vector<fs::path> roots_;
    std::mt19937_64 random_;
    std::mutex mutex_;
    std::map<int, Lineage> lineages_;
    int next_ = 0;
    std::atomic<int> changes_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::vector<std::pair<fs::path, std::string>> regularFilesUnder(const std::vector<fs::path>& roots) {
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& root : roots) {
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

}  // namespace

// Files and folders go back and forth between a Desktop on tmpfs and storage on the disk (every
// move a copy) while another program appends to them, saves over them and writes new files into
// folders being moved.
TEST(NothingIsLost, CrossDeviceMovesWhileAnOutsideWriterChangesTheSources) {
    const std::uint64_t seed = seedFromEnvironment();
    SCOPED_TRACE("ZANDLE_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };

    TempFolder shm("/dev/shm");
    const fs::path desktop = shm / "Desktop";
    fs::create_directories(desktop);
    StoreHarness h;
    h.store = FenceStore::create(h.loop, SystemFolders{h.data, desktop}, h.data / "Zandle");
    const fs::path storageRoot = h.data / "Zandle" / "FencedItems";
    std::vector<Uuid> fences;
    for (int i = 0; i < 3; ++i) fences.push_back(h.addCollection("f" + std::to_string(i)).id);

    OutsideWriter writer({desktop, storageRoot}, seed + 1);
    for (int i = 0; i < 24; ++i) {
        const std::size_t size = (64u << 10) << pick(5);  // 64 KB to 1 MB
        if (i % 4 == 3) {
            fs::create_directories(desktop / ("Box " + std::to_string(i)));
            writer.newLineage(desktop / ("Box " + std::to_string(i)) / "a.bin", size);
            writer.newLineage(desktop / ("Box " + std::to_string(i)) / "b.bin", size / 2);
        } else {
            writer.newLineage(desktop / ("file " + std::to_string(i) + ".bin"), size);
        }
    }
    writer.start();
    for (int step = 0; step < 150; ++step) {
        const std::size_t op = pick(10);
        const Uuid fence = fences[pick(fences.size())];
        if (op < 5) {  // dropped onto a fence
            std::vector<fs::path> urls;
            for (const auto& entry : fs::directory_iterator(desktop))
                if (entry.path().filename().string().front() != '.' && pick(4) == 0)
                    urls.push_back(entry.path());
            h.store->addItems(urls, fence, true);
        } else if (op < 9) {  // back to the Desktop
            const auto items = h.items(fence);
            if (!items.empty()) h.store->removeItem(items[pick(items.size())].id, fence, true);
        } else {  // the whole fence removed, its files to the Desktop
            h.store->removeFence(fence);
            std::replace(fences.begin(), fences.end(), fence, h.addCollection("again").id);
        }
        h.drain();
    }
    writer.stopAndJoin();
    h.loop->runFor(300ms);
    h.drain();

    const auto files = regularFilesUnder({desktop, storageRoot});
    writer.check(files);
    for (const auto& [path, content] : files)
        EXPECT_FALSE(SafeMove::isWorkFolderName(path.parent_path().filename().string())) << path;
    std::cout << "[ writer   ] " << writer.changes() << " outside changes, " << files.size() << " files\n";
}
