#include "ZandleCore/Files/SafeMove.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ZandleCore/Files/FolderWatcher.h"

namespace zandle::SafeMove {
namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

Url withoutTrailingSlash(const Url& path) {
    Url normal = path.lexically_normal();
    if (normal.has_filename() || normal == normal.root_path()) return normal;
    return normal.parent_path();
}

void syncPath(const Url& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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
bool removeTree(const Url& path) {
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

// Copies `source` to the new path `target` (which must not exist). On failure returns the errno;
// the caller removes what was made.
int copyTree(const Url& source, const Url& target) {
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
        return 0;
    }
    if (S_ISREG(st.st_mode)) {
        Fd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (from.fd < 0) return errno;
        Fd to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (to.fd < 0) return errno;
        if (!copyBytes(from.fd, to.fd)) return errno ? errno : EIO;
        (void)::fchown(to.fd, st.st_uid, st.st_gid);
        if (::fchmod(to.fd, st.st_mode & 07777) != 0) return errno;
        if (::futimens(to.fd, times) != 0) return errno;
        if (::fsync(to.fd) != 0) return errno;
        return 0;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(target.c_str(), 0700) != 0) return errno;
        DIR* dir = ::opendir(source.c_str());
        if (!dir) return errno;
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(dir);
        for (const auto& name : names)
            if (const int error = copyTree(source / name, target / name)) return error;
        (void)::lchown(target.c_str(), st.st_uid, st.st_gid);
        if (::chmod(target.c_str(), st.st_mode & 07777) != 0) return errno;
        if (::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        syncPath(target);
        return 0;
    }
    if (S_ISFIFO(st.st_mode)) {
        if (::mkfifo(target.c_str(), st.st_mode & 07777) != 0) return errno;
        ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return 0;
    }
    return ENOTSUP;  // sockets and device nodes are not moved across file systems
}

// The no-replace rename where renameat2 lacks RENAME_NOREPLACE: link + unlink for files (link
// fails when the name is taken), an empty placeholder folder for folders (rename may replace
// only an empty folder, and only the one we just made).
int renameWithoutReplacingFallback(const Url& source, const Url& target) {
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(source.c_str(), target.c_str()) != 0) {
            const int error = errno;
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK) return error;
            // No hard links (FAT, exFAT): hold the name with an empty file of our own, then rename
            // over that placeholder.
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) return errno;
            ::close(fd);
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

// The final step of every move: 0, or an errno (EEXIST when the target is taken).
int renameWithoutReplacing(const Url& source, const Url& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // Either the file system lacks RENAME_NOREPLACE or the move itself is invalid (a folder
        // into itself); the fallback tells the two apart by failing again in the second case.
        return renameWithoutReplacingFallback(source, target);
    }
    return error;
}

std::optional<FileError> moveAcrossFileSystems(const Url& source, const Url& target, const Options& options) {
    // The source must be removable, or the copy would leave the file in two places.
    const Url sourceFolder = source.parent_path();
    if (::access(sourceFolder.c_str(), W_OK | X_OK) != 0) return FileError::posix(errno, source.string());
    if (entryExists(target)) return FileError::posix(EEXIST, target.string());

    const Url targetFolder = target.parent_path();
    std::string pattern = (targetFolder / ".zandle-move-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return FileError::posix(errno, target.string());
    const Url staging = pattern;
    const Url copy = staging / target.filename();

    if (const int error = copyTree(source, copy)) {
        removeTree(staging);
        return FileError::posix(error, source.string());
    }
    syncPath(staging);
    if (options.beforeCommit) options.beforeCommit(target);
    if (const int error = renameWithoutReplacing(copy, target)) {
        removeTree(staging);
        return FileError::posix(error, target.string());
    }
    ::rmdir(staging.c_str());
    syncPath(targetFolder);

    struct stat st {};
    const bool isFolder = ::lstat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!isFolder) {
        if (::unlink(source.c_str()) != 0 && errno != ENOENT) {
            // The source stays whole: take the copy back so the file is in one place only.
            const int error = errno;
            removeTree(target);
            return FileError::posix(error, source.string());
        }
    } else {
        // Whatever cannot be removed from a folder is still in the copy: nothing is lost.
        removeTree(source);
    }
    syncPath(sourceFolder);
    return std::nullopt;
}

}  // namespace

bool entryExists(const Url& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<FileError> moveItem(const Url& sourceIn, const Url& targetIn, const Options& options) {
    const Url source = withoutTrailingSlash(sourceIn);
    const Url target = withoutTrailingSlash(targetIn);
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

std::optional<Url> moveIntoFolder(const Url& sourceIn, const Url& folder, FileError& error,
                                  const Options& options) {
    const Url source = withoutTrailingSlash(sourceIn);
    const Url first = folder / source.filename();
    Url target = entryExists(first) ? FolderWatcher::uniqueURL(first) : first;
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
