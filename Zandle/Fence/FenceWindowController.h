#pragma once

#include <memory>
#include <optional>

#include "Zandle/Widgets/GlassLayer.h"
#include "Zandle/Fence/FenceWindowServices.h"
#include "ZandleCore/Model/Fence.h"
#include "ZandleCore/Runtime/Signal.h"

namespace zandle {

class FencePanel;
class FenceView;

// Shows one fence as a panel, keeps the panel in step with the fence's record (frame, roll-up,
// tint, corner radius, glass style, opacity) and writes the user's moves and resizes back.
class FenceWindowController {
public:
    // `show` false leaves the new panel ordered out (all fences are hidden).
    FenceWindowController(const Fence& fence, FenceWindowServices services, bool show = true);
    ~FenceWindowController();
    FenceWindowController(const FenceWindowController&) = delete;
    FenceWindowController& operator=(const FenceWindowController&) = delete;

    // Rolls the fence up to its title bar or out again, through the store.
    void toggleCollapsed();
    // Puts the panel back where the record says, after the screens changed under it.
    void placePanelFromRecord();

    FencePanel& panel() { return *panel_; }
    const Uuid& fenceID() const { return fenceID_; }
    FenceStore& store() const { return *services_.store; }
    const GlassLayer& glass() const { return *glass_; }
    FenceView& view() { return *view_; }

    static std::optional<Rgba> tintColor(FenceTint tint);

private:
    void apply(const Fence& fence);
    void windowMovedOrResized();
    Rect panelFrame() const;  // document coordinates

    Uuid fenceID_;
    FenceWindowServices services_;
    std::unique_ptr<FencePanel> panel_;
    GlassLayer* glass_ = nullptr;  // owned by the panel
    FenceView* view_ = nullptr;    // owned by the glass layer
    Subscription subscription_;
    Fence lastLook_;  // the record as last applied, without its items
    bool applyingStoreFrame_ = false;
};

}  // namespace zandle
