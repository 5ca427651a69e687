/*
 * Builds a set of application services out of fakes over a throw-away home, and sets the locale
 * variables a test session should see.
 */
#include "tests/app/support/AppTestSupport.h"

#include "Platform/Dispatch/QtMainQueue.h"
#include "Platform/Windows/WindowSystem.h"

#include <cstdlib>

namespace zandle::test {

// Each fake's raw pointer is kept in the result before ownership moves into services, so the
// pointers stay valid while the services own the objects.
FakeAppServices fakeAppServices(const std::filesystem::path& home) {
    FakeAppServices fake;
    AppServices& services = fake.services;
    // The main queue is a real Qt-backed queue, not the manual one, so posted tasks run on the Qt
    // event loop.
    services.mainQueue = std::make_shared<QtMainQueue>();
    services.folders = SystemFolders{home / "data", home / "Desktop"};
    auto icons = std::make_unique<FakeDesktopIcons>();
    fake.desktopIcons = icons.get();
    services.desktopIcons = std::move(icons);
    auto screens = std::make_unique<FakeScreens>();
    fake.screens = screens.get();
    services.screens = std::move(screens);
    services.windowSystem = std::make_unique<NoWindowSystem>();
    auto prompts = std::make_unique<FakePrompts>();
    fake.prompts = prompts.get();
    services.prompts = std::move(prompts);
    return fake;
}

bool useSessionLocale(const char* lang) {
    setenv("LANG", lang, 1);
    // These variables take precedence over LANG in locale lookups, so they are cleared to let LANG
    // alone decide.
    for (const char* overriding : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(overriding);
    return true;
}

}  // namespace zandle::test
