#pragma once

#include <cstdint>
#include <optional>

#include "ZandleCore/Files/FileIdentity.h"

namespace zandle {

// What shows a file unchanged at its path: a rename, a write or a replacing save changes one of
// these.
struct FileStamp {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t mtimeSec = 0, ctimeSec = 0;
    std::uint32_t mtimeNsec = 0, ctimeNsec = 0;
    std::uint32_t mode = 0;  // type and permissions, as st_mode
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
    FileIdentity identity() const { return {dev, ino}; }
};

// One look at an object: its stamp and its birth time (zero where the file system does not
// record it, or while birth times are not read).
struct ObjectStat {
    FileStamp stamp;
    BirthTime birth;
};

// One statx of the object at `path` itself, relative to `dirFd` (AT_FDCWD: to the working
// folder, or absolute): a link is not followed, nothing is mounted and nothing is synced. Without
// `withStamp` only the identity and birth time are asked for and the stamp's other fields are left
// zero. Nothing when there is no such object.
std::optional<ObjectStat> statObject(int dirFd, const char* path, bool withStamp = true);

// The stamp of the object at `path` itself (a link is not followed, nothing is mounted).
std::optional<FileStamp> fileStamp(const char* path);

// Whether birth times are read where the file system reports them (on by default). Off, every
// object looks as on a file system without them (for tests).
void setBirthTimesReadable(bool readable);

}  // namespace zandle
