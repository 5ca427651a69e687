#include "Zandle/Prompts.h"

namespace zandle {

Url folderChooserStart(const std::optional<Url>& currentFolder, const std::optional<Url>& desktop,
                       const Url& home, const std::function<bool(const Url&)>& isFolder) {
    // A relative path would be taken from wherever the program happened to start.
    for (const std::optional<Url>& candidate : {currentFolder, desktop})
        if (candidate && candidate->is_absolute() && isFolder(*candidate)) return *candidate;
    return home;
}

}  // namespace zandle
