#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The application's own entry among the programs the desktop starts at login.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    // Each returns whether the change was made.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
};

// Used where the desktop has no login items: never enabled, every change fails.
class NoLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return false; }
    bool registerItem() override { return false; }
    bool unregisterItem() override { return false; }
};

// The "开机自动启动" switch turned to `wanted`: registers or unregisters, and returns what the
// switch shows afterwards, the choice when the change was made, else the real status.
bool switchLaunchAtLogin(LoginItem& item, bool wanted);

// The running program's path from the target of /proc/self/exe. A program file replaced while it
// runs (a package upgrade, a new install over the old) reads "<path> (deleted)"; the path itself
// then holds the program to start, so the marker is dropped where `exists` says the path is there.
Url runningProgramPath(const std::string& exeLinkTarget, const std::function<bool(const Url&)>& exists);

// The login item of the running program for the current user.
std::unique_ptr<LoginItem> makeLoginItem();

}  // namespace zandle
