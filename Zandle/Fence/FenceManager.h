#pragma once

#include <map>
#include <memory>
#include <optional>

#include "Zandle/Fence/FenceManagerPlan.h"
#include "Zandle/Fence/FenceWindowServices.h"
#include "ZandleCore/Layout/Geometry.h"
#include "ZandleCore/Runtime/Signal.h"
#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

class FenceWindowController;
struct FenceDocument;

// Keeps exactly one fence window for every fence of the document, shows or hides them all with
// `fencesHidden`, stacks them by rank, keeps them on the screens and proposes new frames. It
// reacts only to the list of fence ids and the hidden flag; each window follows its own fence.
class FenceManager {
public:
    explicit FenceManager(FenceWindowServices services);
    ~FenceManager();
    FenceManager(const FenceManager&) = delete;
    FenceManager& operator=(const FenceManager&) = delete;

    void toggleHidden();
    void bringToFront(const Uuid& fenceID);
    // Moves unreachable fences onto the screens and puts every panel where its record says.
    void clampAllToScreens();
    Rect nextNewFenceFrame(Size size) const;

    FenceWindowController* controller(const Uuid& fenceID) const;
    std::size_t controllerCount() const { return controllers_.size(); }
    bool isHidden() const { return hidden_; }

private:
    void follow(const FenceDocument& document);
    void reconcile(const std::vector<Uuid>& ids, bool hidden);
    void applyVisibility();

    FenceWindowServices services_;
    std::map<Uuid, std::unique_ptr<FenceWindowController>> controllers_;
    Subscription subscription_;
    std::optional<FenceManagerPlan::Watched> lastWatched_;
    bool hidden_ = false;
};

}  // namespace zandle
