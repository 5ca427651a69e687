#include "Zandle/Fence/FenceManager.h"

#include <QCoreApplication>
#include <QEvent>

#include "Platform/Windows/Screens.h"
#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceWindowController.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

FenceManager::FenceManager(FenceWindowServices services) : services_(services) {
    // The screens may have changed while Zandle was not running: windows open on reachable frames,
    // before the window manager pushes an unreachable one somewhere of its choosing.
    clampAllToScreens();
    // A fence's own changes are its window's business: only the list of fences and the settings
    // (the hidden flag) can change what the manager watches.
    subscription_ = services_.store->observeDocumentChanges([this](const DocumentChange& change) {
        if (change.fenceList || change.settings || change.allFences) follow(services_.store->document());
    });
    follow(services_.store->document());  // every fence has its window when we return
}

void FenceManager::follow(const FenceDocument& document) {
    auto watched = FenceManagerPlan::watched(document);
    if (watched == lastWatched_) return;
    lastWatched_ = watched;
    reconcile(watched.ids, watched.hidden);
}

FenceManager::~FenceManager() {
    subscription_.reset();
}

void FenceManager::reconcile(const std::vector<Uuid>& ids, bool hidden) {
    hidden_ = hidden;
    std::vector<Fence> found;
    for (const Uuid& id : ids)
        if (auto fence = services_.store->fence(id)) found.push_back(*fence);
    std::vector<Uuid> existing;
    for (const auto& [id, controller] : controllers_) existing.push_back(id);

    const auto plan = FenceManagerPlan::reconcile(found, ids, existing);
    for (const Uuid& id : plan.create) {
        const auto fence = services_.store->fence(id);
        // Made hidden while all fences are hidden, so that a launch in clean-desktop mode does not
        // flash every fence once.
        controllers_.emplace(id, std::make_unique<FenceWindowController>(*fence, services_, !hidden_));
    }
    for (const Uuid& id : plan.remove) {
        auto node = controllers_.extract(id);
        node.mapped()->panel().hide();
        // Destroyed on the next turn of the loop: the change may come from this fence's own
        // view (its delete entry), which must not be deleted under its own feet.
        std::shared_ptr<FenceWindowController> retired(std::move(node.mapped()));
        services_.store->mainQueue().post([retired] {});
    }
    applyVisibility();
    // Showing a window posts a late update for each of its widgets. When building the windows takes
    // a while, the server's exposures come in first: each window would be painted, then painted all
    // over again when those updates arrive. Taken now, they only mark what the first paint covers.
    if (!plan.create.empty()) QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

// Visits the panels by rank, so that showing them again keeps the fences' stacking.
void FenceManager::applyVisibility() {
    for (const Uuid& id : FenceManagerPlan::stackingOrder(services_.store->document().fences)) {
        FenceWindowController* c = controller(id);
        if (!c) continue;
        if (hidden_)
            c->panel().hide();
        else
            c->panel().showRaised();
    }
}

void FenceManager::toggleHidden() {
    services_.store->updateSettings([](AppSettings& s) { s.fencesHidden = !s.fencesHidden; });
}

void FenceManager::bringToFront(const Uuid& fenceID) {
    services_.store->bringToFront(fenceID);
    if (hidden_) return;  // raising must not show fences the user has hidden
    for (const Uuid& id : FenceManagerPlan::stackingOrder(services_.store->document().fences))
        if (auto* c = controller(id)) c->panel().showRaised();
}

void FenceManager::clampAllToScreens() {
    const auto changes =
        FenceManagerPlan::clampChanges(services_.store->document().fences, services_.screens.fullFrames());
    for (const auto& change : changes)
        services_.store->updateFence(change.id, [&](Fence& f) { f.frame = StoredRect(change.frame); });
    // The conversion may have a new reference, and the window manager may have moved panels while
    // no screen was there; the records hold the frames that count.
    for (const auto& [id, controller] : controllers_) controller->placePanelFromRecord();
}

Rect FenceManager::nextNewFenceFrame(Size size) const {
    return FenceManagerPlan::nextNewFenceFrame(services_.store->document().fences,
                                               services_.screens.mainVisibleFrame(), size);
}

FenceWindowController* FenceManager::controller(const Uuid& fenceID) const {
    auto it = controllers_.find(fenceID);
    return it == controllers_.end() ? nullptr : it->second.get();
}

}  // namespace zandle
