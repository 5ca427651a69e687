#pragma once

#include <functional>
#include <memory>

namespace zandle {

class DesktopShell;

// The desktop shell of this session: under X11 the backend of the file manager
// whose desktop window exists, switched when the desktop window changes; the do-nothing shell
// without a display. Call on the main thread, after the QGuiApplication (if any) exists; the
// result must not outlive that application. `onBackendChanged` runs on the main thread after the
// shell switched to another file manager.
std::unique_ptr<DesktopShell> makeDesktopShell(std::function<void()> onBackendChanged = {});

}  // namespace zandle
