#include "Platform/HotKeys/HotKeyService.h"

#include "Platform/HotKeys/XcbHotKeyService.h"

namespace zandle {

std::unique_ptr<HotKeyService> makeHotKeyService() {
    if (auto xcb = XcbHotKeyService::create()) return xcb;
    return std::make_unique<NoHotKeyService>();
}

}  // namespace zandle
