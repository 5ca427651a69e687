/*
 * Replaces a file's contents in one step. First the symbolic link chain is resolved, so the
 * temporary file lands beside the real file. Then the contents are written and flushed into a
 * uniquely named hidden temporary, which is renamed over the target. Every temporary starts with a
 * prefix derived from the target's name, which is how removeStaleTemporaries finds leftovers.
 */
#include "ZandleCore/Files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "ZandleCore/Files/OwnedFd.h"

namespace zandle {
namespace {

// For "/a/notes.txt" this gives ".notes.txt.tmp-"; mkostemp then replaces the six X's with unique
// characters.
std::string temporaryPrefix(const Path& path) {
    return "." + path.filename().string() + ".tmp-";
}

// Retries after EINTR and carries on after partial writes. A write of zero bytes is reported as
// ENOSPC, so the caller always finds errno set.
bool writeAll(int fd, std::string_view contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const Path& folder) {
    const OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

void removeTemporariesBeside(const Path& path) {
    std::error_code error;
    const std::string prefix = temporaryPrefix(path);
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace

// A relative link is resolved against the folder holding the link. After 40 steps the original
// path is returned.
Path writeTarget(const Path& path) {
    Path current = path;
    // A chain of links, followed a bounded number of steps (a loop is written over at its start).
    for (int step = 0; step < 40; ++step) {
        struct stat st {};
        // A missing file ends the chain, so a dangling link's target is created.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code error;
        const Path link = std::filesystem::read_symlink(current, error);
        if (error) return current;
        current = (link.is_absolute() ? link : current.parent_path() / link).lexically_normal();
    }
    return path;
}

std::optional<FileError> writeFileAtomically(const Path& path, std::string_view contents) {
    const Path target = writeTarget(path);
    const Path folder = target.parent_path();
    std::string pattern = (folder / (temporaryPrefix(target) + "XXXXXX")).string();
    // mkostemp creates the file with mode 0600; fchmod then widens it to 0644.
    OwnedFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) return FileError::posix(errno, folder.string());
    ::fchmod(fd.get(), 0644);
    bool ok = writeAll(fd.get(), contents) && ::fsync(fd.get()) == 0;
    int error = ok ? 0 : errno;
    // A close error is reported only when everything before it succeeded, so the first failure's
    // errno is kept.
    if (const int closeError = fd.close(); closeError != 0 && ok) {
        ok = false;
        error = closeError;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        return FileError::posix(error ? error : EIO, target.string());
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(pattern.c_str());
        return FileError::posix(error, target.string());
    }
    // Flushing the folder makes the rename itself durable. A failure here is not reported, because
    // the rename has already happened.
    syncFolder(folder);
    return std::nullopt;
}

void removeStaleTemporaries(const Path& path) {
    removeTemporariesBeside(path);
    const Path target = writeTarget(path);
    if (target != path) removeTemporariesBeside(target);
}

}  // namespace zandle
