#include "Zandle/Fence/FenceFrames.h"

#include <algorithm>
#include <cmath>

#include "ZandleCore/Layout/GridLayout.h"
#include "ZandleCore/Model/Fence.h"

namespace zandle::FenceFrames {

Rect displayFrame(const Fence& fence) {
    Rect target = fence.frame.rect();
    if (fence.collapsed) {
        target.y = target.y + target.height - GridLayout::collapsedHeight;
        target.height = GridLayout::collapsedHeight;
    }
    return target;
}

bool isApproximatelyEqual(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance &&
           std::abs(a.width - b.width) < tolerance && std::abs(a.height - b.height) < tolerance;
}

void takePanelFrame(Fence& fence, const Rect& panelFrame) {
    Rect frame = panelFrame;
    if (fence.collapsed) {
        frame.height = fence.frame.height;
        frame.y = panelFrame.y + panelFrame.height - frame.height;
    }
    fence.frame = StoredRect(frame);
    if (!fence.collapsed) fence.expandedHeight = frame.height;
}

void toggleCollapsed(Fence& fence) {
    if (fence.collapsed) {
        fence.collapsed = false;
        if (fence.expandedHeight > 0) fence.frame.height = fence.expandedHeight;
    } else {
        fence.expandedHeight = fence.frame.height;
        fence.collapsed = true;
    }
}

std::optional<Rect> gripFrame(const Rect& startFrame, Point startMouse, Point mouse, Size minimum) {
    if (startFrame == Rect{}) return std::nullopt;
    const double width = std::max(minimum.width, startFrame.width + (mouse.x - startMouse.x));
    const double height = std::max(minimum.height, startFrame.height - (mouse.y - startMouse.y));
    return Rect{startFrame.minX(), startFrame.maxY() - height, width, height};
}

}  // namespace zandle::FenceFrames
