#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Windows/Screens.h"
#include "Zandle/Application.h"
#include "Zandle/Prompts.h"
#include "ZandleCore/Desktop/DesktopIcons.h"
#include "tests/platform/support/QtTestSupport.h"

namespace zandle::test {

// Screens chosen by the test, in document coordinates; the primary screen's full frame is the
// first one and sits at the Qt origin.
class FakeScreens final : public Screens {
public:
    std::vector<Rect> frames{{0, 0, 1440, 900}};
    std::optional<Rect> visible = Rect{0, 0, 1440, 875};

    std::vector<Rect> fullFrames() const override { return frames; }
    std::optional<Rect> mainVisibleFrame() const override { return visible; }
    Rect primaryQtGeometry() const override {
        return frames.empty() ? Rect{} : Rect{0, 0, frames.front().width, frames.front().height};
    }
    void change() { notifyChanged(); }
};

// Answers the questions as the test says and records what was asked.
class FakePrompts final : public Prompts {
public:
    std::optional<Path> folderAnswer;
    DeleteChoice deleteAnswer = DeleteChoice::cancel;
    std::vector<std::string> folderPrompts;
    std::vector<std::optional<Path>> folderStarts;
    std::vector<std::pair<std::string, std::string>> deleteQuestions;

    std::optional<Path> chooseFolder(const std::string& prompt, const std::string&,
                                     const std::optional<Path>& currentFolder) override {
        folderPrompts.push_back(prompt);
        folderStarts.push_back(currentFolder);
        return folderAnswer;
    }
    DeleteChoice askDelete(const std::string& message, const std::string& informative) override {
        deleteQuestions.emplace_back(message, informative);
        return deleteAnswer;
    }
};

// Remembers the switch's state and every call that set it.
class FakeDesktopIcons final : public DesktopIcons {
public:
    bool hidden = false;
    std::vector<bool> calls;
    std::string fileManager;  // the running desktop file manager, none when empty

    bool areDesktopIconsHidden() override { return hidden; }
    std::string fileManagerName() const override { return fileManager; }
    void setDesktopIconsHidden(bool h) override {
        hidden = h;
        calls.push_back(h);
    }
};

// The services a application needs, every one a fake or a do-nothing one, over a throw-away home
// ($home/data and $home/Desktop); a test keeps the pointers of the fakes it watches.
struct FakeAppServices {
    AppServices services;
    FakeDesktopIcons* desktopIcons;
    FakeScreens* screens;
    FakePrompts* prompts;
};
FakeAppServices fakeAppServices(const std::filesystem::path& home);

// Sets the locale's variables as a session in the locale `lang` ("zh_CN.UTF-8") has them: LANG,
// with LANGUAGE, LC_ALL and LC_MESSAGES unset. Qt reads them once, at its first question about
// the system locale, so a test file calls this while it is initialised, before any test runs.
// Returns true.
bool useSessionLocale(const char* lang);

}  // namespace zandle::test
