#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ZandleCore/Desktop/DesktopIconPosition.h"
#include "ZandleCore/Layout/Geometry.h"
#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

class FenceStore;
class MainQueue;
class WorkQueue;

// Where the desktop file manager placed its icons. Blocking; called off the main thread.
using DesktopIconPositionSource = std::function<std::vector<DesktopIconPosition>()>;

// The point of a desktop icon in screen coordinates (origin at the lower-left of the main
// display, y up), given the main display's height.
Point desktopIconScreenPoint(const DesktopIconPosition& icon, double mainScreenHeight);

// The files whose desktop icons lie inside `drawn` (screen coordinates) grown by 8 points on every
// side, in the order given. Points on the minimum edges count as inside, points on the maximum
// edges do not. Entries without an absolute path are skipped.
std::vector<Path> desktopIconsInside(const std::vector<DesktopIconPosition>& icons, const Rect& drawn,
                                    double mainScreenHeight);

// Gathers the desktop icons inside a drawn rectangle into a fence: the file manager is asked on a
// thread of its own, and the files found are added to the fence (with dedupe) on the main thread.
class DesktopIconCollector {
public:
    DesktopIconCollector(DesktopIconPositionSource positions, std::shared_ptr<MainQueue> mainQueue);
    // Waits for a collection still asking the file manager; its result is dropped.
    ~DesktopIconCollector();
    DesktopIconCollector(const DesktopIconCollector&) = delete;
    DesktopIconCollector& operator=(const DesktopIconCollector&) = delete;

    // Returns at once. Nothing is added when the store is gone by the time the icons are known.
    void collect(const Rect& drawn, double mainScreenHeight, std::weak_ptr<FenceStore> store,
                 const Uuid& fenceID);

private:
    DesktopIconPositionSource positions_;
    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<WorkQueue> queue_;  // last member: joined first
};

}  // namespace zandle
