#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QGroupBox>

#include "ZandleCore/Runtime/Signal.h"

class QCheckBox;
class QLabel;

namespace zandle {

class DesktopIcons;
class FenceStore;

// "Desktop": the desktop file manager's own icons and the double click on the empty desktop.
class DesktopSection : public QGroupBox {
    Q_DECLARE_TR_FUNCTIONS(DesktopSection)

public:
    // Without `doubleClickWorks` (an X server without XInput 2) the double-click switch says that
    // it cannot work here.
    DesktopSection(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons, bool doubleClickWorks = true,
                   QWidget* parent = nullptr);
    ~DesktopSection() override;

    // The controls the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showNote();
    void desktopIconsSwitched(bool hidden);

    std::shared_ptr<FenceStore> store_;
    DesktopIcons& desktopIcons_;
    QCheckBox* desktopIconsHidden_ = nullptr;
    QCheckBox* doubleClickToggle_ = nullptr;
    QLabel* note_ = nullptr;
    Subscription storeChanges_;
};

}  // namespace zandle
