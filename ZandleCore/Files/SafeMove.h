#pragma once

#include <functional>
#include <optional>

#include "ZandleCore/Files/FileError.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The one way Zandle moves a file or folder (see docs/ARCHITECTURE.md, file services).
//  - Never replaces an existing entry: the final step is renameat2(RENAME_NOREPLACE) (or link +
//    unlink, or an empty placeholder folder, where the file system lacks it), so an entry that
//    appears at the target while the move is under way makes the move fail; nothing is overwritten.
//  - Across file systems (EXDEV) the source is copied into a hidden staging folder beside the
//    target (files, folders recursively, symlinks as links; mode, owner where allowed, access and
//    modification times), every copied file and folder is flushed, the copy is renamed into place,
//    and only then is the source removed.
//  - On any failure the source is left untouched and no partial copy remains.
namespace SafeMove {

struct Options {
    // Test hook: called just before the final no-replace step, with the target.
    std::function<void(const Url& target)> beforeCommit;
};

// Moves `source` to exactly `target`. Returns nothing on success, the reason otherwise (EEXIST
// when the target is taken).
std::optional<FileError> moveItem(const Url& source, const Url& target, const Options& options = {});

// Moves `source` into `folder` under its own name or, when that is taken, the first free
// "name N.ext" (FolderWatcher::uniqueURL); a name taken during the move is a reason to try the
// next free name, never to overwrite. Returns the new location, or nothing with `error` set.
std::optional<Url> moveIntoFolder(const Url& source, const Url& folder, FileError& error,
                                  const Options& options = {});

// True when something (a dangling symlink included) exists at `path`.
bool entryExists(const Url& path);

}  // namespace SafeMove
}  // namespace zandle
