#include "Zandle/Settings/DataSection.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Platform/FileActions/FileActions.h"
#include "Zandle/Settings/SettingsForm.h"
#include "Zandle/Widgets/ElidedLabel.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

DataSection::DataSection(std::shared_ptr<FenceStore> store, FileActions& fileActions, QWidget* parent)
    : QGroupBox(tr("Data"), parent), store_(std::move(store)), fileActions_(fileActions) {
    QVBoxLayout* column = SettingsForm::sectionColumn(this);
    QHBoxLayout* r = SettingsForm::row();
    auto* path = new ElidedLabel(this);
    path->setObjectName(QStringLiteral("documentPath"));
    path->setElideMode(Qt::ElideMiddle);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    path->setFont(mono);
    path->setForegroundRole(QPalette::PlaceholderText);
    path->setText(SettingsForm::qs(store_->fileURL().string()));
    r->addWidget(path, 1);
    auto* reveal = new QPushButton(tr("Show in File Manager"), this);
    reveal_ = reveal;
    connect(reveal, &QPushButton::clicked, this, [this] { fileActions_.reveal(store_->fileURL()); });
    r->addWidget(reveal);
    column->addLayout(r);
}

}  // namespace zandle
