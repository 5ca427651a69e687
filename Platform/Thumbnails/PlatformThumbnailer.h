#pragma once

#include <memory>

namespace zandle {

class MainQueue;

// Makes the shared Thumbnailer use the freedesktop thumbnail cache, Qt's image readers and the icon
// theme, with results delivered on `main`. Call once at start-up, before the first picture is asked for.
void configurePlatformThumbnailer(std::shared_ptr<MainQueue> main);

}  // namespace zandle
