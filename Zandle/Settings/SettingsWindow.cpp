#include "Zandle/Settings/SettingsWindow.h"

#include <vector>

#include <QVBoxLayout>

#include "Zandle/Settings/AppearanceSection.h"
#include "Zandle/Settings/DataSection.h"
#include "Zandle/Settings/DesktopSection.h"
#include "Zandle/Settings/GeneralSection.h"
#include "Zandle/Settings/HotKeySection.h"
#include "Zandle/Settings/SettingsHeader.h"
#include "Zandle/Settings/SnapshotSection.h"

namespace zandle {
namespace {

constexpr int contentWidth = 520;

}  // namespace

SettingsWindow::SettingsWindow(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons,
                               Autostart& autostart, FileActions& fileActions, bool doubleClickWorks,
                               QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SettingsHeader(this));

    auto* form = new QWidget(this);
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(20, 0, 20, 20);
    sections->setSpacing(14);
    general_ = new GeneralSection(store, autostart, form);
    sections->addWidget(general_);
    desktop_ = new DesktopSection(store, desktopIcons, doubleClickWorks, form);
    sections->addWidget(desktop_);
    appearance_ = new AppearanceSection(store, form);
    sections->addWidget(appearance_);
    sections->addWidget(new HotKeySection(form));
    snapshots_ = new SnapshotSection(store, form);
    sections->addWidget(snapshots_);
    data_ = new DataSection(store, fileActions, form);
    sections->addWidget(data_);
    column->addWidget(form);
    column->addStretch(1);

    appearance_->onRebuilt = [this] { updateTabOrder(); };
    snapshots_->onRebuilt = [this] { updateTabOrder(); };
    updateTabOrder();
}

void SettingsWindow::focusFirstControl() {
    general_->tabOrder().front()->setFocus();
}

// Rebuilt rows join the end of the focus chain; Tab follows the window from top to bottom again.
void SettingsWindow::updateTabOrder() {
    std::vector<QWidget*> order;
    for (const std::vector<QWidget*>& part :
         {general_->tabOrder(), desktop_->tabOrder(), appearance_->tabOrder(), snapshots_->tabOrder(),
          data_->tabOrder()})
        order.insert(order.end(), part.begin(), part.end());
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace zandle
