#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "ZandleCore/Runtime/Signal.h"

class QCheckBox;
class QDateTime;
class QLabel;
class QLocale;
class QSlider;
class QVBoxLayout;

namespace zandle {

class DesktopIcons;
class FenceStore;
class Autostart;
class FileActions;

// The content of the settings window: the application-wide settings, the look of every fence,
// the global shortcuts, the layout snapshots and where the document lives. Every control reads
// the store's current document and changes it through store operations; the view keeps only the
// state of the login-item and desktop-icon switches.
class SettingsView : public QWidget {
public:
    SettingsView(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons, Autostart& autostart,
                 FileActions& fileActions, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Where the keyboard starts when the window opens: the first switch.
    void focusFirstControl();

    // A snapshot's date as the user's locale writes a numeric date and a short time.
    static QString snapshotDateText(const QDateTime& date, const QLocale& locale);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildGeneralSection();
    QWidget* buildDesktopSection();
    QWidget* buildAppearanceSection();
    QWidget* buildShortcutSection();
    QWidget* buildSnapshotSection();
    QWidget* buildDataSection();
    QWidget* buildFenceBlocks();
    QWidget* buildSnapshotRows();
    void refresh();
    void updateTabOrder();
    void launchAtLoginSwitched(bool wanted);
    void desktopIconsSwitched(bool hidden);

    std::shared_ptr<FenceStore> store_;
    DesktopIcons& desktopIcons_;
    Autostart& autostart_;
    FileActions& fileActions_;

    QCheckBox* launchAtLogin_ = nullptr;
    QSlider* iconSize_ = nullptr;
    QLabel* iconSizeText_ = nullptr;
    QCheckBox* desktopIconsHidden_ = nullptr;
    QCheckBox* doubleClickToggle_ = nullptr;
    QVBoxLayout* appearanceLayout_ = nullptr;
    QWidget* fenceBlocks_ = nullptr;
    QVBoxLayout* snapshotLayout_ = nullptr;
    QWidget* snapshotRows_ = nullptr;
    QWidget* saveSnapshot_ = nullptr;
    QWidget* reveal_ = nullptr;
    // What the rebuilt parts were last built from; other changes only update values in place, so
    // a slider being dragged is never replaced under the pointer.
    std::vector<std::string> fenceKeys_;
    std::vector<std::string> snapshotKeys_;
    struct FenceControls;
    std::vector<FenceControls> fenceControls_;
    Subscription storeChanges_;
};

}  // namespace zandle
