/*
 * Creates the data folder if needed, opens its lock file without following a final symlink, and
 * tries a non-blocking exclusive flock once.
 */
#include "ZandleCore/Files/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace zandle {

InstanceLock::InstanceLock(const Path& dataFolder) {
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);
    const Path path = dataFolder / fileName;
    file_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file_) return;
    if (::flock(file_.get(), LOCK_EX | LOCK_NB) == 0) {
        outcome_ = Outcome::acquired;
        return;
    }
    // Other errors leave the outcome unavailable; either way the descriptor is closed.
    if (errno == EWOULDBLOCK) outcome_ = Outcome::heldElsewhere;
    file_.reset();
}

}  // namespace zandle
