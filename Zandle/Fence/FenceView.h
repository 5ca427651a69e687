#pragma once

#include <QWidget>
#include <optional>

#include "ZandleCore/Model/Fence.h"

#include "Zandle/Fence/FenceMenuModel.h"
#include "Zandle/Fence/FenceWindowServices.h"
#include "ZandleCore/Runtime/Signal.h"
#include "ZandleCore/Runtime/Uuid.h"

class QLineEdit;
class QMenu;

namespace zandle {

class ChromeButton;
class ElidedLabel;
class EmptyFenceArea;
class FenceGridView;
class FenceWindowController;
class WindowDragHandle;
class ResizeGripHandle;

// The content of a fence panel: the title bar (drag handle, title or rename field, roll-up
// button, fence menu), the grid area below it and the resize grip. It draws no background (the
// glass behind it does) and re-renders from the fence's current record on every change.
class FenceView : public QWidget {
public:
    FenceView(Uuid fenceID, FenceWindowController& controller, FenceWindowServices services, QWidget* parent);
    ~FenceView() override;

    bool isRenaming() const { return isRenaming_; }
    QString draftTitle() const;
    void setDraftTitle(const QString& text);
    void startRename();
    void commitRename();
    void cancelRename();

    // Runs what a fence menu entry does.
    void perform(const FenceMenuEntry& entry);
    // The fence menu as a Qt menu, built from the current record; it deletes itself when closed.
    QMenu* makeFenceMenu();
    void confirmDelete();

    void setDropHighlight(bool on);
    bool dropHighlight() const { return dropHighlight_; }
    // The grid of items; none while the fence is an empty collection that never had any.
    FenceGridView* grid() const { return gridArea_; }
    // What shows below the title bar: the grid, or the empty collection's light area.
    QWidget& contentArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTitleBar();
    bool needsGrid() const;
    void makeGrid();
    QLineEdit& ensureTitleField();
    void placeGrip();
    void render();
    void endRename();
    void convertToCollection(const Fence& fence);
    void popUpMenu(const QPoint& globalPosition);

    Uuid fenceID_;
    FenceWindowController& controller_;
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
    bool isRenaming_ = false;
    bool dropHighlight_ = false;

    WindowDragHandle* titleBar_ = nullptr;
    ElidedLabel* title_ = nullptr;
    QLineEdit* titleField_ = nullptr;  // made on the first rename
    ChromeButton* rollButton_ = nullptr;
    ChromeButton* menuButton_ = nullptr;
    FenceGridView* gridArea_ = nullptr;    // made once the fence has items or is a portal
    EmptyFenceArea* emptyArea_ = nullptr;  // until then
    ResizeGripHandle* grip_ = nullptr;
    double gripCornerRadius_ = 18.0;  // the glass corner the grip keeps inside
};

}  // namespace zandle
