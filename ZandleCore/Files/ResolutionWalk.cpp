#include "ZandleCore/Files/ResolutionWalk.h"

#include <dirent.h>
#include <fcntl.h>

#include <map>
#include <memory>

#include "ZandleCore/Files/FileStamp.h"

namespace zandle::ResolutionWalk {
namespace {

using BookmarkFormat::Record;

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.ends_with('/')) path.push_back('/');
    path.append(name);
    return path;
}

// The entry of `folder` that is the recorded object (renamed in place).
std::optional<std::string> scanForObject(const std::string& folder, const Record& wanted) {
    // Without a birth time an inode number found under another name proves nothing: file systems
    // hand a deleted file's number to the next new file in the same folder.
    if (!wanted.birth.known()) return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return std::nullopt;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_ino != wanted.file.inode) continue;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string candidate = joined(folder, name);
        if (const auto found = recordAt(AT_FDCWD, candidate.c_str()); found && sameObject(*found, wanted))
            return std::string(name);
    }
    return std::nullopt;
}

}  // namespace

bool sameInode(const Record& found, const Record& recorded) {
    if (found.file.inode != recorded.file.inode) return false;
    const bool bothKnown = found.birth.known() && recorded.birth.known();
    return !bothKnown || found.birth == recorded.birth;
}

bool sameObject(const Record& found, const Record& recorded) {
    return found.file.device == recorded.file.device && sameInode(found, recorded);
}

std::optional<Record> recordAt(int dirFd, const char* path, FileStamp* stamp) {
    const auto stat = statObject(dirFd, path, stamp != nullptr);
    if (!stat) return std::nullopt;
    if (stamp) *stamp = stat->stamp;
    return Record{stat->stamp.identity(), stat->birth};
}

bool namesRecordedObject(int dirFd, const char* name, const Record& item, FileStamp* stamp) {
    FileStamp found;
    const auto there = recordAt(dirFd, name, stamp ? &found : nullptr);
    if (!there || !sameObject(*there, item)) return false;
    if (stamp) *stamp = found;
    return true;
}

std::optional<Resolution> walkFromRoot(const BookmarkFormat::Decoded& d) {
    std::string current = "/";
    const auto root = recordAt(AT_FDCWD, "/");
    if (!root) return std::nullopt;
    std::uint64_t currentDevice = root->file.device;
    bool exact = true;
    std::map<std::uint64_t, std::uint64_t> renumbered;  // recorded device → its number now
    for (std::size_t k = 1; k < d.records.size(); ++k) {
        const std::string& name = d.names[k - 1];
        Record wanted = d.records[k];
        const bool wasMountPoint = wanted.file.device != d.records[k - 1].file.device;
        if (auto it = renumbered.find(wanted.file.device); it != renumbered.end())
            wanted.file.device = it->second;
        const std::string candidate = joined(current, name);
        const auto there = recordAt(AT_FDCWD, candidate.c_str());
        if (there && sameObject(*there, wanted)) {
            current = candidate;
            currentDevice = there->file.device;
            continue;
        }
        exact = false;
        if (wasMountPoint) {
            // The root of a volume: the same volume mounted again (perhaps under another device
            // number), or nothing. A plain folder or an automounter's placeholder standing there
            // means the volume is not mounted.
            if (there && sameInode(*there, wanted) && there->file.device != currentDevice) {
                renumbered[d.records[k].file.device] = there->file.device;
                current = candidate;
                currentDevice = there->file.device;
                continue;
            }
            return std::nullopt;
        }
        if (auto renamed = scanForObject(current, wanted)) {
            current = joined(current, *renamed);
            currentDevice = wanted.file.device;
            continue;
        }
        // Something else under the recorded name (a replacing save) on the same volume.
        if (there && there->file.device == currentDevice) {
            current = candidate;
            continue;
        }
        return std::nullopt;
    }
    return Resolution{current, exact};
}

}  // namespace zandle::ResolutionWalk
