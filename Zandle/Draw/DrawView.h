#pragma once

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

#include "ZandleCore/Layout/FenceDrawing.h"

class QMouseEvent;
class QPaintEvent;

namespace zandle {

// The hint shown at the top of every screen while a fence is being drawn.
QString drawHintText();
// Where the hint's capsule goes in a view of `view` size, for a text of `text` size (Qt
// coordinates, y down): centred, its bottom edge 56 points below the top, 12 points of padding
// beside the text and 7 above and below it.
QRectF hintCapsuleRect(const QSizeF& view, const QSizeF& text);

// The overlay window of one screen while a fence is being drawn: it tracks a drag of the left
// button and draws the hint and the rectangle. Points are in the view's own coordinates (y down).
// The completion runs once per press-and-release or right click; it may end the drawing.
class DrawView final : public QWidget {
    // Its texts are translated in its own context, not QWidget's.
    Q_DECLARE_TR_FUNCTIONS(DrawView)

public:
    using Completion = std::function<void(const DrawResult&)>;

    // `frame` is the screen's geometry in Qt's global coordinates.
    DrawView(const QRect& frame, Completion completion);

    // What the screen showed before the overlay covered it, painted where translucency is not
    // composited (the overlay would be black there); null: the overlay is clear.
    void setBackdrop(const QPixmap& backdrop);
    bool hasBackdrop() const { return !backdrop_.isNull(); }
    // Ends the view's part in the drawing: later clicks report nothing.
    void detach() { completion_ = nullptr; }

    std::optional<Point> start() const { return start_; }
    std::optional<Point> current() const { return current_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintHint(class QPainter& painter) const;
    void paintRectangle(QPainter& painter) const;
    void report(const DrawResult& result);

    std::optional<Point> start_;
    std::optional<Point> current_;
    Completion completion_;
    QPixmap backdrop_;
};

}  // namespace zandle
