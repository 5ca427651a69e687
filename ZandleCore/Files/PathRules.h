#pragma once

#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle::PathRules {

// The standardised form of a location, compared as a plain string wherever items, storage folders
// and portals match locations: absolute, "." and ".." removed, no trailing "/" (symlinks are not
// followed).
std::string standardized(const Path& url);

// Files that stay where they are when added to a fence: application bundles (extension "app",
// any case) and anything under the system's application, system and volume folders, macOS's
// ("/Applications/", "/System/", "/Volumes/") and Linux's own ("/usr/", "/opt/", "/media/",
// "/run/media/", "/mnt/"). Case-sensitive prefix tests on the path as given.
bool isLeftInPlace(const Path& url);

}  // namespace zandle::PathRules
