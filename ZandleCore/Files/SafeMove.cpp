#include "ZandleCore/Files/SafeMove.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZandleCore/Files/FileIdentity.h"
#include "ZandleCore/Files/FolderWatcher.h"
#include "ZandleCore/Files/OwnedFd.h"

namespace zandle::SafeMove {
namespace {

Path withoutTrailingSlash(const Path& path) {
    Path normal = path.lexically_normal();
    if (normal.has_filename() || normal == normal.root_path()) return normal;
    return normal.parent_path();
}

void syncPath(const Path& path) {
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd) ::fsync(fd.get());
}

bool copyBytes(int from, int to) {
    // copy_file_range works across file systems on current kernels; fall back to plain reads.
    bool useRange = true;
    char buffer[1 << 16];
    for (;;) {
        if (useRange) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (n > 0) continue;
            if (n == 0) return true;
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EPERM) {
                useRange = false;
                continue;
            }
            return false;
        }
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

// Removes `path` and everything under it; true when nothing is left.
bool removeTree(const Path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    bool ok = true;
    if (DIR* dir = ::opendir(path.c_str())) {
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(dir);
        for (const auto& name : names) ok = removeTree(path / name) && ok;
    }
    return ::rmdir(path.c_str()) == 0 && ok;
}

// The no-replace rename where renameat2 lacks RENAME_NOREPLACE: link + unlink for files (link
// fails when the name is taken), an empty placeholder folder for folders (rename may replace
// only an empty folder, and only the one we just made).
int renameWithoutReplacingFallback(const Path& source, const Path& target) {
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(source.c_str(), target.c_str()) != 0) {
            const int error = errno;
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK) return error;
            // No hard links (FAT, exFAT): hold the name with an empty file of our own, then rename
            // over that placeholder.
            if (!OwnedFd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600))) return errno;
            if (::rename(source.c_str(), target.c_str()) != 0) {
                const int renameError = errno;
                ::unlink(target.c_str());
                return renameError;
            }
            return 0;
        }
        if (::unlink(source.c_str()) != 0) {
            const int error = errno;
            ::unlink(target.c_str());
            return error;
        }
        return 0;
    }
    if (::mkdir(target.c_str(), 0700) != 0) return errno;
    if (::rename(source.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::rmdir(target.c_str());
        return error == ENOTEMPTY ? EEXIST : error;  // someone put something into our placeholder
    }
    return 0;
}

constexpr const char* copyPrefix = ".zandle-move-";
constexpr const char* leavingPrefix = ".zandle-leaving-";

// A hidden folder of ours, locked for as long as the move that made it runs: one found unlocked
// was left by a move that ended without finishing (see recoverUnfinishedMoves).
class WorkFolder {
public:
    WorkFolder(const Path& folder, const char* prefix) {
        std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            error_ = errno;
            return;
        }
        path_ = pattern;
        lock_.reset(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!lock_ || ::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) error_ = errno ? errno : EIO;
    }
    ~WorkFolder() {
        if (!path_.empty()) ::rmdir(path_.c_str());  // only when empty: nothing in it is lost
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    int error() const { return error_; }
    const Path& path() const { return path_; }

private:
    Path path_;
    OwnedFd lock_;  // the folder, flocked
    int error_ = 0;
};

// Puts `entry` back into `folder` under `name`, or the next free name when that is taken.
void giveBack(const Path& entry, const Path& folder, const Path& name) {
    Path target = folder / name;
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (renameWithoutReplacing(entry, target) != EEXIST) return;
        target = FolderWatcher::uniqueURL(folder / name);
    }
}

// What an entry looked like: a later difference means someone changed it, and then it is not
// ours to remove.
struct EntryState {
    mode_t kind = 0;
    FileIdentity file;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
};

EntryState stateOf(const struct stat& st) {
    return {static_cast<mode_t>(st.st_mode & S_IFMT), fileIdentityOf(st), st.st_size, st.st_mtim, st.st_ctim};
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same object with the same content. `withCtime` is off once we have renamed the entry
// ourselves, which changes its ctime.
bool unchanged(const EntryState& seen, const struct stat& now, bool withCtime = true) {
    if (static_cast<mode_t>(now.st_mode & S_IFMT) != seen.kind || fileIdentityOf(now) != seen.file)
        return false;
    if (seen.kind == S_IFDIR) return true;  // its entries are checked one by one
    return now.st_size == seen.size && sameTime(now.st_mtim, seen.mtime) &&
           (!withCtime || sameTime(now.st_ctim, seen.ctime));
}

// The same object holding the same version (a rename changes only the ctime).
bool sameVersion(const EntryState& a, const EntryState& b) {
    if (a.kind != b.kind || a.file != b.file) return false;
    return a.kind == S_IFDIR || (a.size == b.size && sameTime(a.mtime, b.mtime));
}

// One entry of a moved tree: what the source was when it was copied, and what the copy was when
// it was made.
struct CopiedEntry {
    Path relative;  // empty for the moved entry itself
    EntryState source;
    EntryState copy;
};

constexpr int changedDuringCopy = -1;  // copyTree's result when a source changed under it

// Files and folders that even their owner (or root) cannot remove.
bool isImmutable(int fd) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;  // no such flags here
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

EntryState stateAt(const Path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? stateOf(st) : EntryState{};
}

// Copies `source` to the new path `target` (which must not exist), recording each entry as it
// was read into `entries`, parents before children. A regular file is read from the file opened
// once and checked against it afterwards. Returns 0, an errno or changedDuringCopy; the caller
// removes what was made.
int copyTree(const Path& source, const Path& target, const Path& relative, std::vector<CopiedEntry>& entries,
             const Options& options) {
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return errno;
    const timespec times[2] = {st.st_atim, st.st_mtim};

    if (S_ISLNK(st.st_mode)) {
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(source.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        link.resize(static_cast<std::size_t>(n));
        if (::symlink(link.c_str(), target.c_str()) != 0) return errno;
        (void)::lchown(target.c_str(), st.st_uid, st.st_gid);
        ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
        entries.push_back({relative, stateOf(st), stateAt(target)});
    } else if (S_ISREG(st.st_mode)) {
        const OwnedFd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!from) return errno;
        struct stat before {};
        if (::fstat(from.get(), &before) != 0) return errno;
        if (!S_ISREG(before.st_mode) || before.st_ino != st.st_ino) return changedDuringCopy;
        if (isImmutable(from.get())) return EPERM;
        const OwnedFd to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!to) return errno;
        if (!copyBytes(from.get(), to.get())) return errno ? errno : EIO;
        const timespec copiedTimes[2] = {before.st_atim, before.st_mtim};
        (void)::fchown(to.get(), before.st_uid, before.st_gid);
        if (::fchmod(to.get(), before.st_mode & 07777) != 0) return errno;
        if (::futimens(to.get(), copiedTimes) != 0) return errno;
        if (::fsync(to.get()) != 0) return errno;
        struct stat after {
        }, made{};
        if (::fstat(from.get(), &after) != 0 || ::fstat(to.get(), &made) != 0) return errno;
        const EntryState seen = stateOf(before);
        if (!unchanged(seen, after)) return changedDuringCopy;
        entries.push_back({relative, seen, stateOf(made)});
    } else if (S_ISDIR(st.st_mode)) {
        // Every folder of the tree must be one we can empty, or the move would leave the source
        // half there after the copy.
        if (::access(source.c_str(), W_OK | X_OK) != 0) return errno;
        const OwnedFd self(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!self) return errno;
        if (isImmutable(self.get())) return EPERM;
        if (::mkdir(target.c_str(), 0700) != 0) return errno;
        const std::size_t index = entries.size();
        entries.push_back({relative, stateOf(st), stateAt(target)});
        DIR* dir = ::opendir(source.c_str());
        if (!dir) return errno;
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(dir);
        for (const auto& name : names)
            if (const int error = copyTree(source / name, target / name, relative / name, entries, options))
                return error;
        (void)::lchown(target.c_str(), st.st_uid, st.st_gid);
        if (::chmod(target.c_str(), st.st_mode & 07777) != 0) return errno;
        if (::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        syncPath(target);
        entries[index].copy = stateAt(target);
    } else if (S_ISFIFO(st.st_mode)) {
        if (::mkfifo(target.c_str(), st.st_mode & 07777) != 0) return errno;
        ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
        entries.push_back({relative, stateOf(st), stateAt(target)});
    } else {
        return ENOTSUP;  // sockets and device nodes are not moved across file systems
    }
    if (options.afterCopying) options.afterCopying(source);
    return 0;
}

// Writes what the open file holds now back into `folder`: its content changed after the last
// check, while its name was already being removed.
void restoreFrom(int fd, const Path& folder, const Path& name) {
    Path target = folder / name;
    if (entryExists(target)) target = FolderWatcher::uniqueURL(target);
    const OwnedFd to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!to || ::lseek(fd, 0, SEEK_SET) != 0) return;
    copyBytes(fd, to.get());
    struct stat st {};
    if (::fstat(fd, &st) == 0) ::fchmod(to.get(), st.st_mode & 07777);
    ::fsync(to.get());
}

// Moves `path` to the name `ours`, in a work folder of this move that no one else uses. A plain
// rename replaces nothing there and takes the entry from its name in one step, where the
// no-replace fallback (link + unlink) would remove by name whatever was saved over it meanwhile.
int renameIntoOwnFolder(const Path& path, const Path& ours) {
    if (entryExists(ours)) return EEXIST;
    return ::rename(path.c_str(), ours.c_str()) == 0 ? 0 : errno;
}

enum class Removal { removed, kept, missing };

// Removes the entry (not a folder) at `path` while it is still `seen` (its ctime aside when we
// renamed it ourselves since). Unless `parking` is empty (the name is already one of ours), the
// entry first leaves its name for that folder, which no one else uses, so that an entry saved
// over the name meanwhile is never the one removed; a changed one comes back. A regular file is
// held open across the unlink, so a write landing through a descriptor opened earlier is noticed
// and written back.
Removal removeEntry(const Path& path, const EntryState& seen, bool withCtime, const Path& parking,
                    const std::function<void(const Path&)>& beforeRemoving) {
    const bool ours = parking.empty();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Removal::missing : Removal::kept;
    if (!unchanged(seen, st, withCtime)) return Removal::kept;
    const Path parked = ours ? path : parking / path.filename();
    if (!ours) {
        if (const int error = renameIntoOwnFolder(path, parked))
            return error == ENOENT ? Removal::missing : Removal::kept;
    }
    const OwnedFd held(
        seen.kind == S_IFREG ? ::open(parked.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1);
    struct stat now {};
    const int statted = held ? ::fstat(held.get(), &now) : ::lstat(parked.c_str(), &now);
    const bool same = statted == 0 && unchanged(seen, now, false);
    if (same && beforeRemoving) beforeRemoving(path);
    if (!same || ::unlink(parked.c_str()) != 0) {
        if (!ours) giveBack(parked, path.parent_path(), path.filename());
        return Removal::kept;
    }
    if (held) {
        struct stat last {};
        if (::fstat(held.get(), &last) != 0 || !unchanged(seen, last, false)) {
            restoreFrom(held.get(), path.parent_path(), path.filename());
            return Removal::kept;
        }
    }
    return Removal::removed;
}

// Removes the folder at `path` if it is still the one seen and now empty.
Removal removeFolder(const Path& path, const EntryState& seen) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Removal::missing : Removal::kept;
    if (!unchanged(seen, st)) return Removal::kept;
    if (::rmdir(path.c_str()) == 0) return Removal::removed;
    return errno == ENOENT ? Removal::missing : Removal::kept;  // something new inside: it stays
}

// Removes the entries of a set-aside source that are still exactly what was copied, deepest
// first, and says what became of each. `parking` holds each entry below the top while it goes.
std::vector<Removal> removeCopied(const Path& aside, const std::vector<CopiedEntry>& entries,
                                  const Path& parking, const Options& options) {
    std::vector<Removal> result(entries.size(), Removal::kept);
    for (std::size_t i = entries.size(); i-- > 0;) {
        const CopiedEntry& entry = entries[i];
        const bool top = entry.relative.empty();
        const Path path = top ? aside : aside / entry.relative;
        result[i] =
            entry.source.kind == S_IFDIR
                ? removeFolder(path, entry.source)
                : removeEntry(path, entry.source, !top, top ? Path() : parking, options.beforeRemovingEntry);
    }
    return result;
}

// Every entry still under `path`, by inode.
void listRemaining(const Path& path, std::map<FileIdentity, EntryState>& found) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    found[fileIdentityOf(st)] = stateOf(st);
    if (!S_ISDIR(st.st_mode)) return;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto& name : names) listRemaining(path / name, found);
}

// The entries whose source went from its name while the move ran and whose copy holds a version
// that is kept elsewhere all the same: the entry was renamed within the moved tree (an editor's
// save by rename), so it is still in the source under its new name, or it was copied a second
// time under that name. Deepest first.
std::vector<std::size_t> duplicatedCopies(const std::vector<CopiedEntry>& entries,
                                          const std::vector<Removal>& removals, const Path& aside) {
    std::map<FileIdentity, EntryState> remaining;
    listRemaining(aside, remaining);
    std::map<FileIdentity, std::vector<std::size_t>> copiesOf;
    for (std::size_t i = 1; i < entries.size(); ++i) copiesOf[entries[i].source.file].push_back(i);

    std::vector<std::size_t> duplicates;
    for (std::size_t i = entries.size(); i-- > 1;) {
        if (removals[i] != Removal::missing) continue;
        const EntryState& seen = entries[i].source;
        const FileIdentity key = seen.file;
        if (const auto it = remaining.find(key); it != remaining.end() && sameVersion(it->second, seen)) {
            duplicates.push_back(i);
            continue;
        }
        // Copied more than once: the copy to keep is the one whose source name held until the
        // end, or else the last one made.
        std::size_t keeper = entries.size();
        for (const std::size_t j : copiesOf[key]) {
            if (!sameVersion(entries[j].source, seen)) continue;
            if (removals[j] != Removal::missing || keeper == entries.size() ||
                removals[keeper] == Removal::missing)
                keeper = j;
        }
        if (keeper != entries.size() && keeper != i) duplicates.push_back(i);
    }
    return duplicates;
}

// True when an entry of `folder` is the object `seen`, holding the same version.
bool isInFolder(const Path& folder, const EntryState& seen) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (entry->d_ino == seen.file.inode &&
            ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameVersion(stateOf(st), seen)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

FileError changed(const Path& source) {
    return {"file", FileError::changedWhileMoving, source.string() + ": changed while it was being moved"};
}

std::optional<FileError> moveAcrossFileSystems(const Path& source, const Path& target,
                                               const Options& options) {
    // The source must be removable, or the copy would leave the file in two places.
    const Path sourceFolder = source.parent_path();
    if (::access(sourceFolder.c_str(), W_OK | X_OK) != 0) return FileError::posix(errno, source.string());
    if (entryExists(target)) return FileError::posix(EEXIST, target.string());

    const Path targetFolder = target.parent_path();
    std::vector<CopiedEntry> entries;
    {
        WorkFolder staging(targetFolder, copyPrefix);
        if (staging.error()) return FileError::posix(staging.error(), target.string());
        const Path copy = staging.path() / target.filename();
        if (const int error = copyTree(source, copy, Path(), entries, options)) {
            removeTree(copy);
            if (error == changedDuringCopy) return changed(source);
            return FileError::posix(error, source.string());
        }
        syncPath(staging.path());
        if (options.beforeCommit) options.beforeCommit(target);
        if (const int error = renameWithoutReplacing(copy, target)) {
            removeTree(copy);
            return FileError::posix(error, target.string());
        }
    }
    syncPath(targetFolder);

    // The copy is in place. The source goes only while it is still what was copied; otherwise
    // both stay and the move counts as failed.
    const EntryState& top = entries.front().source;
    if (options.beforeRemovingSource) options.beforeRemovingSource(source);
    struct stat now {};
    if (::lstat(source.c_str(), &now) != 0 || !unchanged(top, now)) {
        // A file renamed beside its old name after the copy (an editor's temporary file saved over
        // the real one) is still here as it was copied: the copy would hold it a second time.
        if (top.kind != S_IFDIR && isInFolder(sourceFolder, top)) {
            WorkFolder dropping(targetFolder, leavingPrefix);
            // Putting the copy in place changed its ctime.
            if (!dropping.error()) removeEntry(target, entries.front().copy, false, dropping.path(), {});
        }
        return changed(source);
    }
    // Renamed aside first, so that a file saved under the source's name meanwhile is never the
    // one removed.
    WorkFolder leaving(sourceFolder, leavingPrefix);
    if (leaving.error()) return FileError::posix(leaving.error(), source.string());
    const Path aside = leaving.path() / source.filename();
    if (const int error = renameIntoOwnFolder(source, aside)) return FileError::posix(error, source.string());
    std::optional<WorkFolder> parking;
    if (entries.size() > 1) {
        parking.emplace(leaving.path(), leavingPrefix);
        if (parking->error()) {
            giveBack(aside, sourceFolder, source.filename());
            return FileError::posix(parking->error(), source.string());
        }
    }

    const auto removals = removeCopied(aside, entries, parking ? parking->path() : Path(), options);
    std::size_t accounted = 0;
    for (const auto removal : removals) accounted += removal == Removal::removed;
    const auto duplicates = duplicatedCopies(entries, removals, aside);
    if (!duplicates.empty()) {
        // Each copy leaves its name before it goes, as source entries do: the copy is in place and
        // anyone may save over it meanwhile.
        WorkFolder dropping(targetFolder, leavingPrefix);
        for (const std::size_t i : dropping.error() ? std::vector<std::size_t>{} : duplicates) {
            const Path copy = target / entries[i].relative;
            const Removal removal = entries[i].copy.kind == S_IFDIR
                                        ? removeFolder(copy, entries[i].copy)
                                        : removeEntry(copy, entries[i].copy, true, dropping.path(), {});
            accounted += removal == Removal::removed;
        }
    }
    parking.reset();
    if (accounted != entries.size()) {
        if (entryExists(aside)) giveBack(aside, sourceFolder, source.filename());
        syncPath(sourceFolder);
        return changed(source);
    }
    syncPath(sourceFolder);
    return std::nullopt;
}

// Takes the lock of the hidden work folder at `path` if it was left by a move that ended without
// finishing: a real folder of ours that no running move holds. The returned descriptor keeps it
// locked while it is cleared, so a move cannot start using it meanwhile. None otherwise.
OwnedFd lockAbandoned(const Path& path) {
    OwnedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return {};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return {};
    return fd;
}

// Gives everything in the abandoned work folder `path` back to `folder`, with the entry that was
// leaving the set-aside source when the move ended (in a work folder of its own inside).
void giveBackAll(const Path& path, const Path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (!entry.path().filename().string().starts_with(leavingPrefix)) continue;
        if (const OwnedFd locked = lockAbandoned(entry.path())) giveBackAll(entry.path(), path);
    }
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        giveBack(entry.path(), folder, entry.path().filename());
    ::rmdir(path.c_str());
}

}  // namespace

int renameWithoutReplacing(const Path& source, const Path& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // Either the file system lacks RENAME_NOREPLACE or the move itself is invalid (a folder
        // into itself); the fallback tells the two apart by failing again in the second case.
        return renameWithoutReplacingFallback(source, target);
    }
    return error;
}

bool isWorkFolderName(std::string_view name) {
    return name.starts_with(copyPrefix) || name.starts_with(leavingPrefix);
}

void recoverUnfinishedMoves(const Path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (isWorkFolderName(name)) names.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto& name : names) {
        const Path path = folder / name;
        const OwnedFd locked = lockAbandoned(path);
        if (!locked) continue;
        if (name.starts_with(copyPrefix)) {
            // A copy that was never put in place: its source was not touched yet.
            removeTree(path);
            continue;
        }
        // A source set aside after its copy was put in place: give it back rather than guess.
        giveBackAll(path, folder);
    }
}

bool entryExists(const Path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<FileError> moveItem(const Path& sourceIn, const Path& targetIn, const Options& options) {
    const Path source = withoutTrailingSlash(sourceIn);
    const Path target = withoutTrailingSlash(targetIn);
    if (!entryExists(source)) return FileError::posix(errno, source.string());
    if (options.beforeCommit) {
        // With a hook the same-device path checks first, so the hook sees a move still under way.
        if (entryExists(target)) return FileError::posix(EEXIST, target.string());
        struct stat a {
        }, b{};
        if (::lstat(source.c_str(), &a) == 0 && ::stat(target.parent_path().c_str(), &b) == 0 &&
            a.st_dev != b.st_dev)
            return moveAcrossFileSystems(source, target, options);
        options.beforeCommit(target);
    }
    const int error = renameWithoutReplacing(source, target);
    if (error == 0) return std::nullopt;
    if (error == EXDEV) return moveAcrossFileSystems(source, target, options);
    return FileError::posix(error, target.string());
}

std::optional<Path> moveIntoFolder(const Path& sourceIn, const Path& folder, FileError& error,
                                   const Options& options) {
    const Path source = withoutTrailingSlash(sourceIn);
    const Path first = folder / source.filename();
    Path target = entryExists(first) ? FolderWatcher::uniqueURL(first) : first;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const auto failure = moveItem(source, target, options);
        if (!failure) return target;
        error = *failure;
        if (!(failure->domain == "posix" && failure->code == EEXIST)) return std::nullopt;
        target = FolderWatcher::uniqueURL(first);  // the name was taken meanwhile: the next free one
    }
    return std::nullopt;
}

}  // namespace zandle::SafeMove
