#include "Platform/Dispatch/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace zandle {
namespace {

int writeEnd = -1;  // the handler may only touch async-signal-safe state

void onUnixSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] auto written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    writeEnd = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = onUnixSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : handledSignals) ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : handledSignals) ::sigaction(s, &action, nullptr);
    notifier_.reset();
    writeEnd = -1;
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    while (::read(fds_[0], &byte, 1) == 1)
        if (onSignal_) onSignal_(byte);
}

}  // namespace zandle
