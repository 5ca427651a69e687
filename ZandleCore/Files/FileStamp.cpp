#include "ZandleCore/Files/FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>

namespace zandle {
namespace {

std::atomic<bool> birthTimesReadable{true};

constexpr unsigned identityFields = STATX_INO | STATX_BTIME;
constexpr unsigned stampFields = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_CTIME;

}  // namespace

std::optional<ObjectStat> statObject(int dirFd, const char* path, bool withStamp) {
    struct statx stx {};
    if (::statx(dirFd, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                identityFields | (withStamp ? stampFields : 0u), &stx) != 0)
        return std::nullopt;
    ObjectStat result;
    FileStamp& stamp = result.stamp;
    stamp.dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    stamp.ino = stx.stx_ino;
    if (withStamp) {
        stamp.mtimeSec = stx.stx_mtime.tv_sec;
        stamp.mtimeNsec = stx.stx_mtime.tv_nsec;
        stamp.ctimeSec = stx.stx_ctime.tv_sec;
        stamp.ctimeNsec = stx.stx_ctime.tv_nsec;
        stamp.mode = stx.stx_mode;
        stamp.size = stx.stx_size;
    }
    if ((stx.stx_mask & STATX_BTIME) && birthTimesReadable.load(std::memory_order_relaxed))
        result.birth = {stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec};
    return result;
}

std::optional<FileStamp> fileStamp(const char* path) {
    const auto stat = statObject(AT_FDCWD, path);
    if (!stat) return std::nullopt;
    return stat->stamp;
}

void setBirthTimesReadable(bool readable) {
    birthTimesReadable.store(readable, std::memory_order_relaxed);
}

}  // namespace zandle
