#include "ZandleCore/Files/OwnedFd.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zandle {

OwnedFd::~OwnedFd() {
    reset();
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

void OwnedFd::reset(int fd) {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

int OwnedFd::release() {
    return std::exchange(fd_, -1);
}

int OwnedFd::close() {
    if (fd_ < 0) return 0;
    // Linux frees the descriptor even when close fails: it is never closed a second time.
    const int result = ::close(release());
    return result == 0 ? 0 : errno;
}

}  // namespace zandle
