#pragma once

#include <functional>
#include <optional>
#include <string_view>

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
//    The source is removed only while it is still exactly what was copied (the same file, size,
//    modification and change times, entry by entry for a folder): a source changed during the
//    move stays, beside the copy, and the move fails. Each entry leaves its name before it is
//    checked for the last time and removed, so one saved over that name meanwhile stays; a write
//    through a descriptor opened earlier that lands while a file is removed is written back. A
//    copy that holds the same version as an entry renamed within the source during the move is
//    dropped, so no version ends up in two places. Every folder of a moved tree must be one that
//    can be emptied, or nothing is copied.
//  - On any other failure the source is left untouched and no partial copy remains. A move cut
//    short by a crash leaves a hidden work folder that recoverUnfinishedMoves clears up.
namespace SafeMove {

struct Options {
    // Test hook: called just before the final no-replace step, with the target.
    std::function<void(const Path& target)> beforeCommit;
    // Test hook: across file systems, called after the copy is in place and before the source
    // is checked and removed.
    std::function<void(const Path& source)> beforeRemovingSource;
    // Test hook: across file systems, called with the path of each source entry once it is copied.
    std::function<void(const Path& source)> afterCopying;
    // Test hook: across file systems, called with each source entry that is not a folder, at the
    // path it had while the source was being removed, once it passed its checks and just before
    // it is removed.
    std::function<void(const Path& entry)> beforeRemovingEntry;
};

// Moves `source` to exactly `target`. Returns nothing on success, the reason otherwise (EEXIST
// when the target is taken).
std::optional<FileError> moveItem(const Path& source, const Path& target, const Options& options = {});

// Moves `source` into `folder` under its own name or, when that is taken, the first free
// "name N.ext" (FolderWatcher::uniqueURL); a name taken during the move is a reason to try the
// next free name, never to overwrite. Returns the new location, or nothing with `error` set.
std::optional<Path> moveIntoFolder(const Path& source, const Path& folder, FileError& error,
                                  const Options& options = {});

// Renames without ever replacing: renameat2(RENAME_NOREPLACE), or where the file system lacks
// that flag link + unlink (or a placeholder of our own). 0, or the errno (EEXIST when taken).
int renameWithoutReplacing(const Path& source, const Path& target);

// Clears up after moves into or out of `folder` that a crash cut short: a partial copy that was
// never put in place is removed, a source set aside for removal is put back (under a free name
// when its own was taken). Work folders of moves still running are left alone.
void recoverUnfinishedMoves(const Path& folder);

// The hidden work folders of moves (partial copies, sources being removed): never items.
bool isWorkFolderName(std::string_view name);

// True when something (a dangling symlink included) exists at `path`.
bool entryExists(const Path& path);

}  // namespace SafeMove
}  // namespace zandle
