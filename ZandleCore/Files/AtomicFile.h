#pragma once

#include <string_view>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// Replaces `path` with `contents` so that a reader (or a crash at any moment) sees either the old
// file or the new one, never a mix: a temporary file in the same folder, flushed, renamed over the
// target, then the folder flushed. Returns false on any failure; the target is then unchanged.
bool writeFileAtomically(const Url& path, std::string_view contents);

// Removes temporary files a crashed write may have left beside `path`.
void removeStaleTemporaries(const Url& path);

}  // namespace zandle
