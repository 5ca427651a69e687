#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zandle {

// Turns SIGTERM, SIGINT and SIGHUP into one call on the Qt event loop, so that a logout or a
// kill runs the same quit sequence as the menu. One instance per process.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isInstalled() const { return notifier_ != nullptr; }

private:
    void drain();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zandle
