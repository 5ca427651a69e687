#pragma once

#include <memory>

namespace zandle {

// The application's own entry among the programs the desktop starts at login.
class Autostart {
public:
    virtual ~Autostart() = default;
    virtual bool isEnabled() const = 0;
    // Each returns whether the change was made.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
};

// Used where the desktop has no autostart: never enabled, every change fails.
class NoAutostart final : public Autostart {
public:
    bool isEnabled() const override { return false; }
    bool registerItem() override { return false; }
    bool unregisterItem() override { return false; }
};

// The "Start at login" switch turned to `wanted`: registers or unregisters, and returns what the
// switch shows afterwards, the choice when the change was made, else the real status.
bool switchLaunchAtLogin(Autostart& item, bool wanted);

// The autostart entry of the running program for the current user.
std::unique_ptr<Autostart> makeAutostart();

}  // namespace zandle
