#include "Zandle/Settings/FenceAppearanceBlock.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "Zandle/Settings/SettingsForm.h"
#include "Zandle/Settings/SettingsValues.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

FenceAppearanceBlock::FenceAppearanceBlock(const Fence& fence, std::shared_ptr<FenceStore> store,
                                           QWidget* parent)
    : QWidget(parent), store_(std::move(store)), id_(fence.id) {
    setObjectName(QStringLiteral("fence-%1").arg(SettingsForm::qs(fence.id.toString())));
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(6);
    lines->addWidget(SettingsForm::sized(SettingsForm::label(SettingsForm::qs(fence.title), this, 12), 12,
                                         QFont::DemiBold));

    QHBoxLayout* opacityRow = SettingsForm::row();
    // One width for both labels, so that the two sliders line up.
    QLabel* opacityLabel = SettingsForm::label(tr("Opacity"), this, 11);
    QLabel* radiusLabel = SettingsForm::label(tr("Corner radius"), this, 11);
    const int labelWidth = std::max(opacityLabel->sizeHint().width(), radiusLabel->sizeHint().width());
    opacityLabel->setFixedWidth(labelWidth);
    radiusLabel->setFixedWidth(labelWidth);
    opacityRow->addWidget(opacityLabel);
    opacity_ = SettingsForm::slider(SettingsValues::opacitySliderMinimum,
                                    SettingsValues::opacitySliderMaximum, this);
    opacity_->setSingleStep(10);  // keys move by 1 %, the pointer by any amount
    opacity_->setPageStep(100);
    opacity_->setObjectName(QStringLiteral("opacity"));
    connect(opacity_, &QSlider::valueChanged, this, [this](int value) {
        store_->updateAppearance(id_, SettingsValues::opacityAt(value), std::nullopt, std::nullopt);
    });
    opacityRow->addWidget(opacity_, 1);
    opacityText_ = SettingsForm::valueLabel(36, 10, this);
    opacityText_->setObjectName(QStringLiteral("opacityText"));
    opacityRow->addWidget(opacityText_);
    lines->addLayout(opacityRow);

    QHBoxLayout* radiusRow = SettingsForm::row();
    radiusRow->addWidget(radiusLabel);
    cornerRadius_ = SettingsForm::slider(0, SettingsValues::cornerRadiusRange.lastIndex(), this);
    cornerRadius_->setObjectName(QStringLiteral("cornerRadius"));
    connect(cornerRadius_, &QSlider::valueChanged, this, [this](int index) {
        store_->updateAppearance(id_, std::nullopt, SettingsValues::cornerRadiusRange.valueAt(index),
                                 std::nullopt);
    });
    radiusRow->addWidget(cornerRadius_, 1);
    cornerRadiusText_ = SettingsForm::valueLabel(36, 10, this);
    cornerRadiusText_->setObjectName(QStringLiteral("cornerRadiusText"));
    radiusRow->addWidget(cornerRadiusText_);
    lines->addLayout(radiusRow);

    clearGlass_ = SettingsForm::sized(new QCheckBox(tr("Clear glass (more transparent)"), this), 11);
    clearGlass_->setObjectName(QStringLiteral("clearGlass"));
    connect(clearGlass_, &QCheckBox::toggled, this,
            [this](bool on) { store_->updateAppearance(id_, std::nullopt, std::nullopt, on); });
    lines->addWidget(clearGlass_);
}

void FenceAppearanceBlock::showValues(const Fence& fence) {
    SettingsForm::setSliderValue(opacity_, SettingsValues::opacitySliderValue(fence.opacity));
    opacityText_->setText(SettingsForm::qs(SettingsValues::opacityText(fence.opacity)));
    SettingsForm::setSliderValue(cornerRadius_,
                                 SettingsValues::cornerRadiusRange.indexOf(fence.cornerRadius));
    cornerRadiusText_->setText(SettingsForm::qs(SettingsValues::cornerRadiusText(fence.cornerRadius)));
    SettingsForm::setChecked(clearGlass_, fence.clearGlass);
}

std::vector<QWidget*> FenceAppearanceBlock::tabOrder() const {
    return {opacity_, cornerRadius_, clearGlass_};
}

}  // namespace zandle
