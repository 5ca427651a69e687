#pragma once

#include <optional>

#include "ZandleCore/Layout/Geometry.h"

namespace zandle {

struct Fence;

// Frame arithmetic of a fence window, all in document coordinates (origin lower-left, y up).
namespace FenceFrames {

// Where the panel shows the fence: its stored frame, or while rolled up the 30-point strip at
// the stored frame's top edge.
Rect displayFrame(const Fence& fence);

// True when x, y, width and height each differ by strictly less than `tolerance`.
bool isApproximatelyEqual(const Rect& a, const Rect& b, double tolerance);

// Writes a panel frame the user produced (move or resize) into the fence. A rolled-up fence
// keeps its full stored height; its top edge follows the panel. An expanded fence also
// remembers the new height as its expanded height.
void takePanelFrame(Fence& fence, const Rect& panelFrame);

// Rolls the fence up to its title bar or out again; the stored frame keeps its origin.
void toggleCollapsed(Fence& fence);

// The resize grip: the new window frame for the mouse at `mouse`, keeping the left and top edges
// of `startFrame` and never going below `minimum`. Absent when no resize is in progress (an
// all-zero start frame).
std::optional<Rect> gripFrame(const Rect& startFrame, Point startMouse, Point mouse, Size minimum);

}  // namespace FenceFrames
}  // namespace zandle
