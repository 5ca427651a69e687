#pragma once

#include <QtGlobal>
#include <string_view>

namespace zandle {

// Qt messages known to be noise for a desktop panel (for example window-manager messages that
// the xcb platform has no use for). Everything else is a real warning and is kept.
bool isKnownQtNoise(QtMsgType type, std::string_view category, std::string_view message);

// Routes Qt's messages through isKnownQtNoise and passes the rest on to the handler that was
// installed before.
void installQtMessageFilter();

}  // namespace zandle
