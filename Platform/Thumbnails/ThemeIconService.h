#pragma once

#include <QString>
#include <mutex>
#include <vector>

#include "ZandleCore/Thumbnails/ThumbnailServices.h"

class QImage;
class QSize;

namespace zandle {

// Icons by MIME type from the icon theme (a folder icon for folders, the type's icon or its generic
// icon for files, a generic file icon for anything else), and a drawn icon where the theme has none.
// Safe to call from several threads: the theme is consulted by one thread at a time.
class ThemeIconService final : public IconService {
public:
    // Without a desktop that names an icon theme, Qt has none: then the common freedesktop theme
    // is used when it is installed. Construct on the main thread.
    ThemeIconService();
    ImagePtr icon(const Path& url, Size size) override;

    // The icon names to try for `url`, best first.
    static std::vector<QString> iconNames(const Path& url);
    // A plain page (or folder) drawn without a theme.
    static QImage drawnIcon(bool folder, const QSize& pixels);

private:
    std::mutex themeMutex_;
};

}  // namespace zandle
