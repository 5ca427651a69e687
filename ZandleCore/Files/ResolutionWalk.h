#pragma once

#include <optional>
#include <string>

#include "ZandleCore/Files/BookmarkFormat.h"

namespace zandle {

struct FileStamp;

// How a bookmark is followed to its item's current place. In order:
//  1. the recorded path, if it still names the recorded object (one lookup);
//  2. otherwise a walk from "/", component by component: by the recorded name if that is still
//     the object; else by scanning the folder for the recorded inode (a rename, believed only
//     with a matching birth time, since inode numbers are reused); else by name if something now
//     stands there on the same volume (an editor's replace-by-rename save). A component that was
//     the root of a volume must be that root again (a new device number is accepted and carried
//     down): a plain folder standing there means the volume is not mounted;
//  3. otherwise nothing.
// Never mounts, never prompts: every look uses AT_NO_AUTOMOUNT.
namespace ResolutionWalk {

struct Resolution {
    std::string path;
    bool exact = false;  // the recorded path still names the recorded object
};

// Whether `found` is the recorded object: the same device and inode and, where both know it, the
// same birth time.
bool sameObject(const BookmarkFormat::Record& found, const BookmarkFormat::Record& recorded);
// The same object, possibly on a device that got another number (a volume mounted again).
bool sameInode(const BookmarkFormat::Record& found, const BookmarkFormat::Record& recorded);

// What a bookmark records of the object at `path`, relative to `dirFd` (see statObject); with
// `stamp`, its stamp from the same look.
std::optional<BookmarkFormat::Record> recordAt(int dirFd, const char* path, FileStamp* stamp = nullptr);

// Step 1: the recorded path looked up as `name` relative to `dirFd` (the caller may hold the
// path's folder open). With `stamp`, the found object's stamp is left there.
bool namesRecordedObject(int dirFd, const char* name, const BookmarkFormat::Record& item,
                         FileStamp* stamp = nullptr);

// Step 2: the walk from "/". Nothing when the item cannot be found.
std::optional<Resolution> walkFromRoot(const BookmarkFormat::Decoded& bookmark);

}  // namespace ResolutionWalk
}  // namespace zandle
