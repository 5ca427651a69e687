#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// Reads one gio attribute of a file as text ("metadata::caja-icon-position" -> "64,100"); absent
// when the file or the attribute is missing. Needs the session bus and gvfsd-metadata.
using MetadataReader =
    std::function<std::optional<std::string>(const Path& path, const std::string& attribute)>;

std::optional<std::string> readGioAttribute(const Path& path, const std::string& attribute);

// The entries of the desktop folder the desktop shows (names beginning with "." are hidden).
std::vector<Path> desktopEntries(const Path& desktopFolder);

}  // namespace zandle
