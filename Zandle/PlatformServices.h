#pragma once

#include <memory>

#include "Zandle/Application.h"

namespace zandle {

// The one place where the application's platform backends are chosen.
AppServices makeAppServices(SystemFolders folders);

}  // namespace zandle
