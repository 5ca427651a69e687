#include "Zandle/Fence/FenceManagerPlan.h"

#include <algorithm>

#include "ZandleCore/Layout/GridLayout.h"
#include "ZandleCore/Model/FenceDocument.h"

namespace zandle::FenceManagerPlan {
namespace {

constexpr double clampMinimum = 48.0;
constexpr Rect fallbackScreen{0, 0, 1440, 900};

// Moves a fence down until its top edge, and with it the title bar, is no higher than the top of
// the highest screen below it. Only the title bar moves a fence, so one above every screen stays
// out of reach although the rest of it shows.
Rect keepTitleBarBelowTop(Rect r, const std::vector<Rect>& screens) {
    std::optional<double> top;
    for (const Rect& s : screens)
        if (std::min(r.maxX(), s.maxX()) > std::max(r.minX(), s.minX()))
            top = std::max(top.value_or(s.maxY()), s.maxY());
    if (!top) {
        top = screens.front().maxY();
        for (const Rect& s : screens) top = std::max(*top, s.maxY());
    }
    if (r.maxY() > *top) r.y = *top - r.height;
    return r;
}

bool contains(const std::vector<Uuid>& ids, const Uuid& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

Watched watched(const FenceDocument& document) {
    Watched w;
    w.hidden = document.settings.fencesHidden;
    for (const Fence& f : document.fences) w.ids.push_back(f.id);
    return w;
}

std::vector<Uuid> stackingOrder(const std::vector<Fence>& fences) {
    std::vector<const Fence*> sorted;
    for (const Fence& f : fences) sorted.push_back(&f);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Fence* a, const Fence* b) { return a->zIndex < b->zIndex; });
    std::vector<Uuid> ids;
    for (const Fence* f : sorted) ids.push_back(f->id);
    return ids;
}

Reconcile reconcile(const std::vector<Fence>& found, const std::vector<Uuid>& received,
                    const std::vector<Uuid>& existing) {
    Reconcile plan;
    for (const Uuid& id : stackingOrder(found))
        if (!contains(existing, id) && !contains(plan.create, id)) plan.create.push_back(id);
    for (const Uuid& id : existing)
        if (!contains(received, id)) plan.remove.push_back(id);
    return plan;
}

std::vector<FrameChange> clampChanges(const std::vector<Fence>& fences, const std::vector<Rect>& screens) {
    std::vector<FrameChange> changes;
    if (screens.empty()) return changes;
    for (const Fence& f : fences) {
        const Rect clamped =
            keepTitleBarBelowTop(GridLayout::clampToScreens(f.frame.rect(), screens, clampMinimum), screens);
        if (clamped != f.frame.rect()) changes.push_back({f.id, clamped});
    }
    return changes;
}

Rect nextNewFenceFrame(const std::vector<Fence>& fences, const std::optional<Rect>& mainVisibleFrame,
                       Size size) {
    std::vector<Rect> existing;
    for (const Fence& f : fences) existing.push_back(f.frame.rect());
    return GridLayout::nextFrame(existing, mainVisibleFrame.value_or(fallbackScreen), size);
}

}  // namespace zandle::FenceManagerPlan
