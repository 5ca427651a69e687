#pragma once

#include <QWidget>

#include "Zandle/Fence/FenceMenuModel.h"
#include "Zandle/Fence/FenceWindowServices.h"
#include "ZandleCore/Runtime/Signal.h"
#include "ZandleCore/Runtime/Uuid.h"

class QMenu;

namespace zandle {

class EmptyFenceArea;
class FenceGridView;
class FenceTitleBar;
class FenceWindowController;
class ResizeGripHandle;

// The content of a fence panel: the title bar, the grid area below it and the resize grip, and
// the fence menu the title bar asks for. It draws no background (the glass behind it does) and
// re-renders from the fence's current record on every change.
class FenceView : public QWidget {
public:
    FenceView(Uuid fenceID, FenceWindowController& controller, FenceWindowServices services, QWidget* parent);
    ~FenceView() override;

    FenceTitleBar& titleBar() const { return *titleBar_; }

    // Runs what a fence menu entry does.
    void perform(const FenceMenuEntry& entry);
    // The fence menu as a Qt menu, built from the current record; it deletes itself when closed.
    QMenu* makeFenceMenu();

    void setDropHighlight(bool on);
    bool dropHighlight() const { return dropHighlight_; }
    // The grid of items; none while the fence is an empty collection that never had any.
    FenceGridView* grid() const { return gridArea_; }
    // What shows below the title bar: the grid, or the empty collection's light area.
    QWidget& contentArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool needsGrid() const;
    void makeGrid();
    void placeGrip();
    void render();
    void popUpMenu(const QPoint& globalPosition);

    Uuid fenceID_;
    FenceWindowServices services_;
    Subscription subscription_;

    // What the title bar and grip show of the record.
    struct Look {
        bool exists = false;
        std::string title;
        bool collapsed = false;
        double cornerRadius = 0;
        bool operator==(const Look&) const = default;
    };
    Look shownLook() const;

    Look rendered_;  // what the widgets show
    bool dropHighlight_ = false;

    FenceTitleBar* titleBar_ = nullptr;
    FenceGridView* gridArea_ = nullptr;    // made once the fence has items or is a portal
    EmptyFenceArea* emptyArea_ = nullptr;  // until then
    ResizeGripHandle* grip_ = nullptr;
    double gripCornerRadius_ = 18.0;  // the glass corner the grip keeps inside
};

}  // namespace zandle
