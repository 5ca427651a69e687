#pragma once

#include <memory>

namespace zandle {

class ApplicationActions;
class FenceStore;
class Screens;
class WindowSystem;
class Prompts;
class FileActions;

// What the fence windows and their views share; owned by the application, which
// outlives every window.
struct FenceWindowServices {
    std::shared_ptr<FenceStore> store;
    const Screens& screens;
    WindowSystem& windowSystem;
    Prompts& prompts;
    FileActions& fileActions;
    ApplicationActions& application;
};

}  // namespace zandle
