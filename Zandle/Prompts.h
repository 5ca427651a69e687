#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The modal questions the application asks: a folder chooser and the delete alert. Both block
// until answered.
class Prompts {
public:
    enum class DeleteChoice { moveFilesToDesktop, keepFiles, cancel };

    virtual ~Prompts() = default;
    // A chooser for one folder; `prompt` is the accept button's title. It opens in
    // `currentFolder` (the folder a portal mirrors now) when given, else on the Desktop. Absent
    // when cancelled.
    virtual std::optional<Path> chooseFolder(const std::string& prompt, const std::string& message,
                                             const std::optional<Path>& currentFolder) = 0;
    // The alert with the buttons "Move Files to Desktop" (default), "Leave Files in Place" and
    // "Cancel".
    virtual DeleteChoice askDelete(const std::string& message, const std::string& informative) = 0;
};

// The folder a chooser opens in: `currentFolder` while it is still a folder, else the Desktop
// while it is one, else the home folder. `isFolder` answers for the file system.
Path folderChooserStart(const std::optional<Path>& currentFolder, const std::optional<Path>& desktop,
                        const Path& home, const std::function<bool(const Path&)>& isFolder);

// Qt dialogs.
class QtPrompts final : public Prompts {
public:
    std::optional<Path> chooseFolder(const std::string& prompt, const std::string& message,
                                     const std::optional<Path>& currentFolder) override;
    DeleteChoice askDelete(const std::string& message, const std::string& informative) override;
};

}  // namespace zandle
