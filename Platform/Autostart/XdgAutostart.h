#pragma once

#include <optional>
#include <string>

#include "Platform/Autostart/Autostart.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// A freedesktop autostart entry, <config home>/autostart/<app id>.desktop, that runs `executable`.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(Path configHome, std::string appID, Path executable);

    const Path& entryPath() const { return entryPath_; }

    // Enabled when the entry exists and neither hides itself nor is switched off.
    bool isEnabled() const override;
    // Writes the entry atomically (creating the folder); an existing entry is replaced.
    bool registerItem() override;
    // Removes the entry; an absent entry counts as removed.
    bool unregisterItem() override;

    // The entry's text for `executable`, or nothing when the path cannot be written as an Exec
    // line (a line break in it).
    static std::optional<std::string> entryText(const Path& executable);
    // `path` as one argument of an Exec line, quoted and escaped where it needs it.
    static std::optional<std::string> execArgument(const std::string& path);

private:
    Path entryPath_;
    Path executable_;
};

// $XDG_CONFIG_HOME, else ~/.config; nothing without either.
std::optional<Path> userConfigHome();

}  // namespace zandle
