#pragma once

namespace zandle {

class MainQueue;

// Makes the shared Thumbnailer use the freedesktop thumbnail cache, Qt's image readers and the icon
// theme, with results delivered on `main`. Call once at start-up, before the first picture is asked for.
void configurePlatformThumbnailer(MainQueue& main);

}  // namespace zandle
