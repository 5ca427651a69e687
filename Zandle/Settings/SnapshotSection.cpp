#include "Zandle/Settings/SnapshotSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Zandle/Settings/NewSnapshotName.h"
#include "Zandle/Settings/SettingsForm.h"
#include "Zandle/Settings/SnapshotList.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

SnapshotSection::SnapshotSection(std::shared_ptr<FenceStore> store, QWidget* parent)
    : QGroupBox(tr("Layout Snapshots"), parent), store_(std::move(store)) {
    QVBoxLayout* column = SettingsForm::sectionColumn(this);
    QHBoxLayout* r = SettingsForm::row();
    r->addWidget(SettingsForm::secondary(SettingsForm::label(
        tr("Save and restore where every fence is and whether it is rolled up, in one click"), this, 10)));
    r->addStretch(1);
    auto* save = new QPushButton(tr("Save Current Layout"), this);
    saveSnapshot_ = save;
    connect(save, &QPushButton::clicked, this,
            [this] { (void)store_->saveLayoutSnapshot(newSnapshotName(std::chrono::system_clock::now())); });
    r->addWidget(save);
    column->addLayout(r);

    list_ = new SnapshotList(store_, this);
    list_->onRebuilt = [this] {
        if (onRebuilt) onRebuilt();
    };
    column->addWidget(list_);
}

std::vector<QWidget*> SnapshotSection::tabOrder() const {
    std::vector<QWidget*> order{saveSnapshot_};
    const std::vector<QWidget*> rows = list_->tabOrder();
    order.insert(order.end(), rows.begin(), rows.end());
    return order;
}

}  // namespace zandle
