#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The absolute path a "file:" URL names ("file:///a%20b/", "file://localhost/a"), without a
// trailing slash. Absent for anything else: another scheme, a remote host, a bad escape, an
// empty or relative path, an escaped NUL.
std::optional<Path> pathFromFileUrl(std::string_view url);

// The "file://" URI of an absolute path, escaped the way GLib-based programs escape it (the key of
// the shared thumbnail cache depends on the exact bytes).
std::string fileUrlFromPath(const Path& path);

}  // namespace zandle
