#pragma once

#include <functional>

#include <QToolButton>
#include <QWidget>

#include "ZandleCore/Layout/Geometry.h"

class QPainter;

namespace zandle {

class Screens;

// Lies under a fence's title bar: a press raises the panel and hands the move to the window
// manager; a double-click only reports itself.
class WindowDragHandle : public QWidget {
public:
    explicit WindowDragHandle(QWidget* parent);

    std::function<void()> onDoubleClick;
    // Puts the window's top-left at the given point, where the pressed point is under the pointer
    // again, and hands the move over to the window manager; false where it offers none.
    // Replaceable so that the hand-over can be observed.
    std::function<bool(const QPoint& topLeft)> startSystemMove;

    // Pixels, Manhattan distance from the press, before a press becomes a move.
    static constexpr int moveThreshold = 3;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Qt pairs the clicks of a double-click itself; a second press that still arrives as a press
    // (the pointer left the window in between) is paired here, so it neither raises nor drags.
    ulong lastPressTime_ = 0;
    QPoint lastPressPosition_;
    bool lastPressCounted_ = false;
    bool dragPending_ = false;  // pressed, not yet moved far enough to start a move
    // Only used where the window system offers no move of its own.
    bool manualDrag_ = false;
    QPoint pressOffset_;
};

// The corner grip: three diagonal strokes and the corner-resize cursor. Dragging resizes the
// panel with its left and top edges fixed, in document coordinates.
class ResizeGripHandle : public QWidget {
public:
    ResizeGripHandle(const Screens& screens, QWidget* parent);

    Size minimumFenceSize{160, 120};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Rect windowFrame() const;
    Point mouseLocation(const QPoint& globalPosition) const;

    const Screens& screens_;
    Rect startFrame_;
    Point startMouse_;
};

// A title-bar button that is its icon alone, centred, without frame or background in any state.
// Painted by itself rather than through a style sheet, which would make every fence parse and
// keep a style of its own.
class ChromeButton : public QToolButton {
public:
    explicit ChromeButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints the grip's strokes for a grip of `size`, its top-left at the painter's origin.
void paintResizeGripStrokes(QPainter& painter, QSizeF size);

// How far in from the panel's bottom and right edges the 22-pixel grip sits, so that its strokes
// stay inside the glass of the given corner radius: 4 for the usual radii, more for round ones.
int resizeGripInset(double cornerRadius);

// Shows or hides `widget` only when that changes anything. A child that was never hidden shows
// with its window anyway, and asking it to show lays out its window's widgets there and then.
void showIf(QWidget& widget, bool shown);

}  // namespace zandle
