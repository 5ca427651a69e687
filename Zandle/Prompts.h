#pragma once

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
    // A chooser for one folder; `prompt` is the accept button's title. Absent when cancelled.
    virtual std::optional<Url> chooseFolder(const std::string& prompt, const std::string& message) = 0;
    // The alert with the buttons "文件移到桌面" (default), "文件留在原地" and "取消".
    virtual DeleteChoice askDelete(const std::string& message, const std::string& informative) = 0;
};

// Qt dialogs.
class QtPrompts final : public Prompts {
public:
    std::optional<Url> chooseFolder(const std::string& prompt, const std::string& message) override;
    DeleteChoice askDelete(const std::string& message, const std::string& informative) override;
};

}  // namespace zandle
