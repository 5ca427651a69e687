#pragma once

#include <QIcon>

namespace zandle {

// An icon for one of the symbol names the fence chrome uses ("chevron.up", "chevron.down",
// "ellipsis"): the icon theme's matching icon where it has one, else a drawn one in `colour`.
QIcon symbolIcon(const char* symbolName, const QColor& colour, int pixelSize);

}  // namespace zandle
