#pragma once

#include <memory>
#include <vector>

#include <QGroupBox>

#include "ZandleCore/Runtime/Signal.h"

class QCheckBox;

namespace zandle {

class DesktopIcons;
class FenceStore;

// "桌面": the desktop file manager's own icons and the double click on the empty desktop.
class DesktopSection : public QGroupBox {
public:
    DesktopSection(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons, QWidget* parent = nullptr);
    ~DesktopSection() override;

    // The controls the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void desktopIconsSwitched(bool hidden);

    std::shared_ptr<FenceStore> store_;
    DesktopIcons& desktopIcons_;
    QCheckBox* desktopIconsHidden_ = nullptr;
    QCheckBox* doubleClickToggle_ = nullptr;
    Subscription storeChanges_;
};

}  // namespace zandle
