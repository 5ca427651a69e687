#pragma once

#include <thread>

namespace zandle {

// Reads the system's font configuration on a thread of its own while the application starts, so
// that the first fence title does not wait for it on the main thread. wait() (or the destructor)
// must return before Qt first lays out text, so that the two never read it at the same time.
class FontSetup {
public:
    FontSetup();
    ~FontSetup();
    FontSetup(const FontSetup&) = delete;
    FontSetup& operator=(const FontSetup&) = delete;

    void wait();

private:
    std::thread reader_;
};

}  // namespace zandle
