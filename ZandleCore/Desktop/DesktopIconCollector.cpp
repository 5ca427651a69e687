/*
 * Finds the desktop icons that lie within a rectangle drawn on screen and adds their files to a
 * fence. collect() reads the icon positions on a one-thread work queue and filters them with
 * desktopIconsInside(). It then posts the paths to the main queue, where they are added only if
 * the collector and the store still exist.
 */
#include "ZandleCore/Desktop/DesktopIconCollector.h"

#include <utility>

#include "ZandleCore/Runtime/MainQueue.h"
#include "ZandleCore/Runtime/WorkQueue.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

// Icons whose centre lies just outside the drawn edge still count: a hand-drawn rectangle that
// clips an icon's picture is meant to take it.
constexpr double iconGrowth = 8;

}  // namespace

Point desktopIconScreenPoint(const DesktopIconPosition& icon, double mainScreenHeight) {
    // Subtracts y from the main screen's height: an icon at y 100 on a 1080-point screen maps to
    // 980.
    return {icon.x, mainScreenHeight - icon.y};
}

std::vector<Path> desktopIconsInside(const std::vector<DesktopIconPosition>& icons, const Rect& drawn,
                                    double mainScreenHeight) {
    // The test area grows by iconGrowth on every side: a drawn 100 by 50 rectangle at (10, 20)
    // becomes a 116 by 66 one at (2, 12).
    const Rect grown{drawn.minX() - iconGrowth, drawn.minY() - iconGrowth,
                     drawn.maxX() - drawn.minX() + 2 * iconGrowth,
                     drawn.maxY() - drawn.minY() + 2 * iconGrowth};
    std::vector<Path> inside;
    for (const DesktopIconPosition& icon : icons) {
        // Icons with an empty or relative path are never collected.
        if (icon.url.empty() || !icon.url.is_absolute()) continue;
        if (grown.contains(desktopIconScreenPoint(icon, mainScreenHeight))) inside.push_back(icon.url);
    }
    return inside;
}

DesktopIconCollector::DesktopIconCollector(DesktopIconPositionSource positions,
                                           std::shared_ptr<MainQueue> mainQueue)
    : positions_(std::move(positions)),
      mainQueue_(std::move(mainQueue)),
      queue_(std::make_unique<WorkQueue>(1)) {}

DesktopIconCollector::~DesktopIconCollector() {
    queue_.reset();  // before `alive_` goes, so a late result finds no collector
}

void DesktopIconCollector::collect(const Rect& drawn, double mainScreenHeight,
                                   std::weak_ptr<FenceStore> store, const Uuid& fenceID) {
    // With no position source, collect() does nothing.
    if (!positions_) return;
    std::weak_ptr<bool> alive = alive_;
    queue_->async([positions = positions_, mainQueue = mainQueue_, alive, drawn, mainScreenHeight,
                   store = std::move(store), fenceID] {
        std::vector<Path> urls = desktopIconsInside(positions(), drawn, mainScreenHeight);
        // When no icon is found, nothing is posted to the main queue.
        if (urls.empty()) return;
        mainQueue->post([alive, store, urls = std::move(urls), fenceID] {
            const auto target = store.lock();
            // Both checks run on the main thread, so a result that arrives after the collector or
            // the store is gone is dropped.
            if (alive.expired() || !target) return;
            target->addItems(urls, fenceID, true);
        });
    });
}

}  // namespace zandle
