#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

#include "Zandle/Fence/PanelChrome.h"

class QLineEdit;

namespace zandle {

class ChromeButton;
class ElidedLabel;
class FenceWindowController;
struct Fence;

// A fence's title bar: the drag handle with the title (or, while renaming, the field that edits
// it), the roll-up button and the fence menu button. A rename goes to the store; the menu is
// only asked for.
class FenceTitleBar : public WindowDragHandle {
    Q_DECLARE_TR_FUNCTIONS(FenceTitleBar)

public:
    FenceTitleBar(FenceWindowController& controller, QWidget* parent);

    // The fence menu is asked for at a point of the screen (below the menu button, or where the
    // title bar was right-clicked).
    std::function<void(const QPoint& globalPosition)> onMenuRequested;

    // Shows the record's title and whether it is rolled up.
    void render(const Fence& fence);

    bool isRenaming() const { return isRenaming_; }
    QString draftTitle() const;
    void setDraftTitle(const QString& text);
    void startRename();
    void commitRename();
    void cancelRename();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& ensureTitleField();
    void showRenaming();
    void endRename();

    FenceWindowController& controller_;
    bool isRenaming_ = false;
    ElidedLabel* title_ = nullptr;
    QLineEdit* titleField_ = nullptr;  // made on the first rename
    ChromeButton* rollButton_ = nullptr;
    ChromeButton* menuButton_ = nullptr;
};

}  // namespace zandle
