#include "Zandle/Settings/DesktopSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Zandle/Settings/SettingsForm.h"
#include "ZandleCore/Desktop/DesktopIcons.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

DesktopSection::DesktopSection(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons, QWidget* parent)
    : QGroupBox(QStringLiteral("桌面"), parent), store_(std::move(store)), desktopIcons_(desktopIcons) {
    QVBoxLayout* column = SettingsForm::sectionColumn(this);

    desktopIconsHidden_ = new QCheckBox(QStringLiteral("隐藏访达桌面真实图标"), this);
    desktopIconsHidden_->setObjectName(QStringLiteral("desktopIconsHidden"));
    connect(desktopIconsHidden_, &QCheckBox::toggled, this, [this](bool on) { desktopIconsSwitched(on); });
    column->addWidget(desktopIconsHidden_);

    doubleClickToggle_ = new QCheckBox(QStringLiteral("双击空白桌面进入 / 退出清爽桌面"), this);
    doubleClickToggle_->setObjectName(QStringLiteral("doubleClickToggle"));
    connect(doubleClickToggle_, &QCheckBox::toggled, this,
            [this](bool on) { store_->updateSettings([on](AppSettings& s) { s.doubleClickToggle = on; }); });
    column->addWidget(doubleClickToggle_);

    column->addWidget(SettingsForm::smallNote(
        QStringLiteral("清爽桌面 = 围栏和真实图标一起隐藏，只留壁纸。双击显隐需要\"辅助功能\"权限；"
                       "隐藏真实图标通过 Finder CreateDesktop 实现，退出时自动恢复。"),
        this));

    refresh();
    storeChanges_ = store_->observeChanges([this] { refresh(); });
}

DesktopSection::~DesktopSection() = default;

std::vector<QWidget*> DesktopSection::tabOrder() const {
    return {desktopIconsHidden_, doubleClickToggle_};
}

void DesktopSection::refresh() {
    SettingsForm::setChecked(doubleClickToggle_, store_->document().settings.doubleClickToggle);
}

void DesktopSection::desktopIconsSwitched(bool hidden) {
    desktopIcons_.setDesktopIconsHidden(hidden);
    store_->updateSettings([hidden](AppSettings& s) { s.hideRealDesktopIcons = hidden; });
}

// Another program may have switched the desktop's icons since: the switch shows the real state.
// The refresh does not run the switch's action, which would restart the file manager for nothing.
void DesktopSection::showEvent(QShowEvent* event) {
    SettingsForm::setChecked(desktopIconsHidden_, desktopIcons_.areDesktopIconsHidden());
    QGroupBox::showEvent(event);
}

}  // namespace zandle
