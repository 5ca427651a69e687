#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Files/OwnedFd.h"

namespace zandle {

// The mount points of some file-system types in a /proc/self/mountinfo text ("/" left out).
std::vector<std::string> mountPointsIn(std::string_view mountinfo, const std::vector<std::string>& types);
// The same for the automounter (autofs): a lookup that passes through one of its points while
// nothing is mounted there would mount it.
std::vector<std::string> automountPointsIn(std::string_view mountinfo);

// Whether `path` is one of `points` or lies below one.
bool passesMountPoint(std::string_view path, const std::vector<std::string>& points);

// The mount points of some file-system types in this process's mount table, kept current without
// polling: the table is read again only when the kernel has flagged a change of it on the open
// /proc/self/mountinfo (POLLPRI), which current() looks at once, without waiting.
class MountPoints {
public:
    explicit MountPoints(std::vector<std::string> types);
    MountPoints(const MountPoints&) = delete;
    MountPoints& operator=(const MountPoints&) = delete;
    std::shared_ptr<const std::vector<std::string>> current();

    // The process's automount points, shared by everyone who must not mount by looking.
    static MountPoints& automounts();

private:
    void reload();  // under mutex_
    std::mutex mutex_;
    OwnedFd table_;
    std::vector<std::string> types_;
    std::shared_ptr<const std::vector<std::string>> points_;
};

}  // namespace zandle
