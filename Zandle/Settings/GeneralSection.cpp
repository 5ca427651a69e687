#include "Zandle/Settings/GeneralSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "Platform/Autostart/Autostart.h"
#include "Zandle/Settings/SettingsForm.h"
#include "Zandle/Settings/SettingsValues.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

GeneralSection::GeneralSection(std::shared_ptr<FenceStore> store, Autostart& autostart, QWidget* parent)
    : QGroupBox(tr("General"), parent), store_(std::move(store)), autostart_(autostart) {
    QVBoxLayout* column = SettingsForm::sectionColumn(this);

    launchAtLogin_ = new QCheckBox(tr("Start at login"), this);
    launchAtLogin_->setObjectName(QStringLiteral("launchAtLogin"));
    connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) { launchAtLoginSwitched(on); });
    column->addWidget(launchAtLogin_);

    QHBoxLayout* r = SettingsForm::row();
    r->addWidget(SettingsForm::label(tr("Icon size of every fence"), this));
    iconSize_ = SettingsForm::slider(0, SettingsValues::iconSizeRange.lastIndex(), this);
    iconSize_->setObjectName(QStringLiteral("globalIconSize"));
    connect(iconSize_, &QSlider::valueChanged, this, [this](int index) {
        const double size = SettingsValues::iconSizeRange.valueAt(index);
        store_->updateSettings([size](AppSettings& s) { s.globalIconSize = size; });
    });
    r->addWidget(iconSize_, 1);
    iconSizeText_ = SettingsForm::valueLabel(44, 13, this);
    iconSizeText_->setObjectName(QStringLiteral("globalIconSizeText"));
    r->addWidget(iconSizeText_);
    column->addLayout(r);

    SettingsForm::setChecked(launchAtLogin_, autostart_.isEnabled());
    refresh();
    storeChanges_ = store_->observeChanges([this] { refresh(); });
}

GeneralSection::~GeneralSection() = default;

std::vector<QWidget*> GeneralSection::tabOrder() const {
    return {launchAtLogin_, iconSize_};
}

void GeneralSection::refresh() {
    const double size = store_->document().settings.globalIconSize;
    SettingsForm::setSliderValue(iconSize_, SettingsValues::iconSizeRange.indexOf(size));
    iconSizeText_->setText(SettingsForm::qs(SettingsValues::iconSizeText(size)));
}

void GeneralSection::launchAtLoginSwitched(bool wanted) {
    const bool shown = switchLaunchAtLogin(autostart_, wanted);
    SettingsForm::setChecked(launchAtLogin_, shown);
    store_->updateSettings([shown](AppSettings& s) { s.launchAtLogin = shown; });
}

}  // namespace zandle
