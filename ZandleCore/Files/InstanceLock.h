#pragma once

#include <memory>

#include "ZandleCore/Files/OwnedFd.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// One running Zandle per data folder: an exclusive flock on a lock file in that folder, held for
// as long as this object lives (and released by the system when the process ends, however it
// ends). Two instances on one document would each overwrite the other's saves.
class InstanceLock {
public:
    enum class Outcome {
        acquired,       // this process is the one
        heldElsewhere,  // another process holds the folder
        unavailable,    // no lock could be taken (folder not writable, no locks on this file system)
    };

    explicit InstanceLock(const Path& dataFolder);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }

    static constexpr const char* fileName = "instance.lock";

private:
    OwnedFd file_;
    Outcome outcome_ = Outcome::unavailable;
};

}  // namespace zandle
