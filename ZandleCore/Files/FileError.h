#pragma once

#include <string>

namespace zandle {

// Why a file operation failed. POSIX failures carry their errno in the "posix" domain; failures
// without a system cause carry the generic file-write error 512 in the "file" domain.
struct FileError {
    static constexpr int writeUnknown = 512;
    // A move found its source changed after copying it: both are kept and the move failed.
    static constexpr int changedWhileMoving = 513;

    std::string domain = "file";
    int code = writeUnknown;
    std::string description;

    static FileError posix(int error, std::string context = {});
    static FileError generic() { return {"file", writeUnknown, "unknown file write error"}; }

    bool operator==(const FileError&) const = default;
};

}  // namespace zandle
