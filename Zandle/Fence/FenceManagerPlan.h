#pragma once

#include <optional>
#include <vector>

#include "ZandleCore/Layout/Geometry.h"
#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

struct Fence;
struct FenceDocument;

// Decisions of the fence window manager, as plain values.
namespace FenceManagerPlan {

// What the manager reacts to: the fence ids in document order and the hidden flag.
struct Watched {
    std::vector<Uuid> ids;
    bool hidden = false;
    bool operator==(const Watched&) const = default;
};
Watched watched(const FenceDocument& document);

struct Reconcile {
    std::vector<Uuid> create;  // in stacking order, lowest rank first
    std::vector<Uuid> remove;
};
// `found` are the fences the store knows for the received ids, in document order; `existing`
// the ids that have a window now.
Reconcile reconcile(const std::vector<Fence>& found, const std::vector<Uuid>& received,
                    const std::vector<Uuid>& existing);

// Fence ids by rank, lowest first; equal ranks keep document order.
std::vector<Uuid> stackingOrder(const std::vector<Fence>& fences);

// The new frames of the fences that are no longer reachable on `screens` (full frames): off every
// screen, or with the title bar above the top of the screens below it.
struct FrameChange {
    Uuid id;
    Rect frame;
};
std::vector<FrameChange> clampChanges(const std::vector<Fence>& fences, const std::vector<Rect>& screens);

// Where a new fence of `size` goes: a free spot on the main screen's visible frame (or on
// 1440 × 900 without a screen) among every fence's frame.
Rect nextNewFenceFrame(const std::vector<Fence>& fences, const std::optional<Rect>& mainVisibleFrame,
                       Size size);

}  // namespace FenceManagerPlan
}  // namespace zandle
