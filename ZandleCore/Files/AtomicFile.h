#pragma once

#include <optional>
#include <string_view>

#include "ZandleCore/Files/FileError.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// Replaces `path` with `contents` so that a reader (or a crash at any moment) sees either the old
// file or the new one, never a mix: a temporary file in the same folder, flushed, renamed over the
// target, then the folder flushed. When `path` is a symbolic link the file it points to is
// replaced and the link stays. Returns nothing on success, the reason otherwise; the target is
// then unchanged.
std::optional<FileError> writeFileAtomically(const Path& path, std::string_view contents);

// Where a write to `path` lands: `path` itself, or the end of its chain of symbolic links.
Path writeTarget(const Path& path);

// Removes temporary files a crashed write may have left beside `path` (and beside the file it
// links to).
void removeStaleTemporaries(const Path& path);

}  // namespace zandle
