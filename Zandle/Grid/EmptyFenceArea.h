#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

class FenceDropReceiver;
class FenceStore;

// What an empty collection fence shows below its title bar until its first item arrives: the
// placeholder, painted as the grid paints it, taking the drops the grid takes. A plain widget,
// so that a desktop of empty fences costs no item views.
class EmptyFenceArea final : public QWidget {
public:
    EmptyFenceArea(Uuid fenceID, std::weak_ptr<FenceStore> store, QWidget* parent = nullptr);
    ~EmptyFenceArea() override;

    // Told while a drag the fence takes hovers over the area.
    std::function<void(bool)> onDropHighlight;

    // Like the grid, it takes whatever room the panel leaves it, down to none.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Pointer gestures end here, as they do on the grid's empty space.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<FenceDropReceiver> drops_;
};

}  // namespace zandle
