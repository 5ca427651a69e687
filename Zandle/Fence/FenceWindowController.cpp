#include "Zandle/Fence/FenceWindowController.h"

#include <QVBoxLayout>

#include "Platform/Windows/ScreenSpace.h"
#include "Platform/Windows/Screens.h"
#include "Zandle/Fence/FenceFrames.h"
#include "Zandle/Fence/FencePanel.h"
#include "Zandle/Fence/FenceView.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

constexpr double frameTolerance = 0.5;

QVBoxLayout* bareLayout(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The record without its items: all the panel shows, cheap to keep and compare.
Fence panelLook(const Fence& fence) {
    Fence look;
    look.id = fence.id;
    look.title = fence.title;
    look.frame = fence.frame;
    look.collapsed = fence.collapsed;
    look.expandedHeight = fence.expandedHeight;
    look.tint = fence.tint;
    look.sortOrder = fence.sortOrder;
    look.iconSize = fence.iconSize;
    look.opacity = fence.opacity;
    look.cornerRadius = fence.cornerRadius;
    look.clearGlass = fence.clearGlass;
    look.zIndex = fence.zIndex;
    return look;
}

}  // namespace

std::optional<Rgba> FenceWindowController::tintColor(FenceTint tint) {
    switch (tint) {
        case FenceTint::neutral:
            return std::nullopt;
        case FenceTint::blue:
            return Rgba{0.25, 0.62, 1.0, 0.55};
        case FenceTint::purple:
            return Rgba{0.62, 0.45, 0.95, 0.55};
        case FenceTint::mint:
            return Rgba{0.3, 0.85, 0.7, 0.55};
        case FenceTint::amber:
            return Rgba{1.0, 0.7, 0.3, 0.55};
        case FenceTint::rose:
            return Rgba{1.0, 0.45, 0.6, 0.55};
        case FenceTint::graphite:
            return Rgba{0.25, 0.28, 0.34, 0.6};
    }
    return std::nullopt;
}

FenceWindowController::FenceWindowController(const Fence& fence, FenceWindowServices services, bool show)
    : fenceID_(fence.id), services_(services), panel_(std::make_unique<FencePanel>(services.windowSystem)) {
    // The panel starts at the full stored frame, even for a rolled-up fence; apply() trims it.
    panel_->setGeometry(toQRect(qtFromDocument(fence.frame.rect(), services_.screens.primaryQtGeometry())));

    glass_ = new GlassLayer(services_.windowSystem, panel_.get());
    glass_->setAppearance({std::nullopt, 18.0, false});
    bareLayout(panel_.get())->addWidget(glass_);
    view_ = new FenceView(fenceID_, *this, services_, glass_);
    bareLayout(glass_)->addWidget(view_);

    panel_->onRaise = [this] { services_.store->bringToFront(fenceID_); };
    panel_->onMovedOrResized = [this] { windowMovedOrResized(); };
    subscription_ = services_.store->observeFence(fenceID_, [this](FenceChange change) {
        if (change != FenceChange::record) return;
        const Fence* current = services_.store->findFence(fenceID_);
        if (!current) return;  // without a fence the manager removes this controller
        Fence look = panelLook(*current);
        if (look == lastLook_) return;  // its items changed, not its panel
        lastLook_ = std::move(look);
        apply(*current);
    });
    lastLook_ = panelLook(fence);
    apply(fence);
    if (!show) return;
    applyingStoreFrame_ = true;  // showing delivers the geometry set above once more
    panel_->showRaised();
    applyingStoreFrame_ = false;
}

FenceWindowController::~FenceWindowController() {
    subscription_.reset();
    panel_->onMovedOrResized = nullptr;
    panel_->onRaise = nullptr;
}

Rect FenceWindowController::panelFrame() const {
    return documentFromQt(toRect(panel_->geometry()), services_.screens.primaryQtGeometry());
}

void FenceWindowController::apply(const Fence& fence) {
    glass_->setAppearance({tintColor(fence.tint), fence.cornerRadius, fence.clearGlass});
    panel_->setWindowOpacity(fence.opacity);
    panel_->setWindowTitle(QString::fromStdString(fence.title));

    applyingStoreFrame_ = true;
    const Rect target = FenceFrames::displayFrame(fence);
    if (!FenceFrames::isApproximatelyEqual(target, panelFrame(), frameTolerance))
        panel_->setGeometry(toQRect(qtFromDocument(target, services_.screens.primaryQtGeometry())));
    applyingStoreFrame_ = false;
}

void FenceWindowController::windowMovedOrResized() {
    if (applyingStoreFrame_) return;
    // Without a real screen only the window manager moves panels (to wherever it parks them);
    // the stored frames wait for the screens to come back.
    if (services_.screens.fullFrames().empty()) return;
    const std::optional<Fence> current = services_.store->fence(fenceID_);
    if (!current) return;
    const Rect frame = panelFrame();
    Fence moved = *current;
    FenceFrames::takePanelFrame(moved, frame);
    // The window manager confirms frames we set ourselves; those change nothing and need no save.
    if (moved == *current) return;
    services_.store->updateFence(fenceID_, [&](Fence& f) { FenceFrames::takePanelFrame(f, frame); });
}

void FenceWindowController::placePanelFromRecord() {
    if (const std::optional<Fence> fence = services_.store->fence(fenceID_)) apply(*fence);
}

void FenceWindowController::toggleCollapsed() {
    services_.store->updateFence(fenceID_, [](Fence& f) { FenceFrames::toggleCollapsed(f); });
}

}  // namespace zandle
