#include "Platform/HotKeys/HotKeyService.h"

#include "Platform/HotKeys/XcbHotKeyService.h"

namespace zandle {

std::unique_ptr<HotKeyService> makeHotKeyService() {
#ifndef __APPLE__
    if (auto xcb = XcbHotKeyService::create()) return xcb;
#endif
    return std::make_unique<NoHotKeyService>();
}

}  // namespace zandle
