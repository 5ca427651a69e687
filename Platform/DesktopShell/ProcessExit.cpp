#include "Platform/DesktopShell/ProcessExit.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace zandle {

bool waitForProcessExit(std::uint32_t pid, std::chrono::milliseconds timeout) {
#ifdef SYS_pidfd_open
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (descriptor < 0) return errno == ESRCH;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) break;
        pollfd watched{descriptor, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        ended = ready > 0;
        if (ready <= 0) break;
    }
    close(descriptor);
    return ended;
#else
    (void)pid;
    (void)timeout;
    return false;
#endif
}

}  // namespace zandle
