#include "Zandle/Settings/DesktopSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Zandle/Settings/SettingsForm.h"
#include "ZandleCore/Desktop/DesktopIcons.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

DesktopSection::DesktopSection(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons,
                               bool doubleClickWorks, QWidget* parent)
    : QGroupBox(tr("Desktop"), parent), store_(std::move(store)), desktopIcons_(desktopIcons) {
    QVBoxLayout* column = SettingsForm::sectionColumn(this);

    desktopIconsHidden_ = new QCheckBox(tr("Hide the desktop's own icons"), this);
    desktopIconsHidden_->setObjectName(QStringLiteral("desktopIconsHidden"));
    connect(desktopIconsHidden_, &QCheckBox::toggled, this, [this](bool on) { desktopIconsSwitched(on); });
    column->addWidget(desktopIconsHidden_);

    doubleClickToggle_ =
        new QCheckBox(tr("Double-click the empty desktop to enter or leave the clean desktop"), this);
    doubleClickToggle_->setObjectName(QStringLiteral("doubleClickToggle"));
    connect(doubleClickToggle_, &QCheckBox::toggled, this,
            [this](bool on) { store_->updateSettings([on](AppSettings& s) { s.doubleClickToggle = on; }); });
    column->addWidget(doubleClickToggle_);
    if (!doubleClickWorks) {
        QLabel* unavailable = SettingsForm::smallNote(
            tr("This X server has no XInput 2: Zandle cannot see double-clicks on the desktop here."), this);
        unavailable->setObjectName(QStringLiteral("doubleClickUnavailable"));
        column->addWidget(unavailable);
    }

    note_ = SettingsForm::smallNote(QString(), this);
    note_->setObjectName(QStringLiteral("desktopNote"));
    column->addWidget(note_);

    refresh();
    storeChanges_ = store_->observeChanges([this] { refresh(); });
}

DesktopSection::~DesktopSection() = default;

std::vector<QWidget*> DesktopSection::tabOrder() const {
    return {desktopIconsHidden_, doubleClickToggle_};
}

// The note names the desktop file manager that does the hiding when one is running.
void DesktopSection::showNote() {
    const std::string fileManager = desktopIcons_.fileManagerName();
    const QString how =
        fileManager.empty()
            ? tr("The desktop's own icons are hidden through the desktop file manager (pcmanfm, Caja, "
                 "Nemo or xfdesktop) and come back when Zandle quits.")
            : tr("The desktop's own icons are hidden through %1 and come back when Zandle quits.")
                  .arg(QString::fromStdString(fileManager));
    note_->setText(
        tr("Clean desktop: the fences and the desktop's own icons are hidden together, leaving only the "
           "wallpaper. %1")
            .arg(how));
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
    showNote();
    QGroupBox::showEvent(event);
}

}  // namespace zandle
