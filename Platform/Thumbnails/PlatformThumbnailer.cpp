#include "Platform/Thumbnails/PlatformThumbnailer.h"

#include <QThread>

#include "Platform/Thumbnails/FreedesktopThumbnailService.h"
#include "Platform/Thumbnails/ThemeIconService.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Thumbnails/Thumbnailer.h"

namespace zandle {

void configurePlatformThumbnailer(std::shared_ptr<MainQueue> main) {
    // idealThreadCount counts the cores this process may run on.
    const unsigned threads =
        thumbnailWorkerCount(static_cast<unsigned>(std::max(1, QThread::idealThreadCount())));
    Thumbnailer::configureShared(
        {std::make_shared<FreedesktopThumbnailService>(FreedesktopThumbnailService::defaultCacheHome()),
         std::make_shared<ThemeIconService>(), std::make_shared<WorkQueue>(threads), std::move(main)});
}

}  // namespace zandle
