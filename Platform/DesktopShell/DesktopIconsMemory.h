#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// Which backend switched the desktop file manager's icons off, and the setting's value before it
// did. pcmanfm and caja take their desktop window away while the icons are off, so after a crash
// nothing on screen tells which program to switch back on; the value lets "show" put back exactly
// what the user had.
struct HiddenDesktopIcons {
    std::string backend;       // a DesktopShellKind raw value
    std::string earlierValue;  // as the backend reads its setting; empty when it was unset
    bool operator==(const HiddenDesktopIcons&) const = default;
};

// The file form: "backend=<name>" and "value=<text>" lines; absent when the backend is missing or
// a line cannot be read. Values never hold a line break (format refuses them).
std::optional<std::string> formatHiddenDesktopIcons(const HiddenDesktopIcons& record);
std::optional<HiddenDesktopIcons> parseHiddenDesktopIcons(std::string_view text);

// The record kept in a small state file of Zandle's own, apart from the document: it describes this
// machine's desktop, not the user's fences. Safe to use from any thread.
class DesktopIconsMemory {
public:
    explicit DesktopIconsMemory(Path path);
    // $XDG_STATE_HOME/Zandle/desktop-icons, with ~/.local/state when the variable is unset or relative.
    static Path defaultPath();

    std::optional<HiddenDesktopIcons> recall() const;
    // Replaces the record atomically; false when it could not be written.
    bool remember(const HiddenDesktopIcons& record);
    // Drops the record when it belongs to `backend` (another backend's record stays for that one).
    void forget(const std::string& backend);

    const Path& path() const { return path_; }

private:
    std::optional<HiddenDesktopIcons> readLocked() const;

    Path path_;
    mutable std::mutex mutex_;
};

}  // namespace zandle
