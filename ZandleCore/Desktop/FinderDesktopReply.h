#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Desktop/DesktopIconPosition.h"

namespace zandle {

// The request that asks Finder for every desktop item's URL and desktop position, one line each.
std::vector<std::string> finderDesktopScriptLines();

// Reads Finder's reply to that request as `osascript -s s` prints it: a list of two lists,
// {{"file:///…", …}, {{x, y}, …}}. Item i of the first list pairs with item i of the second; an
// entry whose URL is not a valid file URL or whose position is not two numbers is skipped. A reply
// that is not a list holding both lists gives nothing.
std::vector<DesktopIconPosition> parseFinderDesktopReply(std::string_view reply);

}  // namespace zandle
