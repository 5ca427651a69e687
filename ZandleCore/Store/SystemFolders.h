#pragma once

#include <optional>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The user's folders the store relies on. Tests point them at temporary folders.
struct SystemFolders {
    Path dataHome;   // $XDG_DATA_HOME, default ~/.local/share
    Path desktop;    // the XDG user dir DESKTOP, default ~/Desktop
    Path cacheHome = {};  // $XDG_CACHE_HOME, default ~/.cache; empty: nothing is kept there

    // The store's default directory: dataHome plus "Zandle".
    Path defaultStoreDirectory() const { return dataHome / "Zandle"; }

    // Read from the environment and ~/.config/user-dirs.dirs; absent without a home folder.
    static std::optional<SystemFolders> fromEnvironment();
};

}  // namespace zandle
