#pragma once

#include <memory>

#include <QWidget>

namespace zandle {

class AppearanceSection;
class Autostart;
class DataSection;
class DesktopIcons;
class DesktopSection;
class FenceStore;
class FileActions;
class GeneralSection;
class SnapshotSection;

// The settings window's content, which the application shows in a scrolling window of its own:
// the header over the sections, top to bottom. Each section reads the store's current document
// and changes it through store operations; the window keeps the keyboard's way through all of
// them in order when a section rebuilds its rows.
class SettingsWindow : public QWidget {
public:
    // `doubleClickWorks`: whether the session lets Zandle see double-clicks on the desktop.
    SettingsWindow(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons, Autostart& autostart,
                   FileActions& fileActions, bool doubleClickWorks = true, QWidget* parent = nullptr);

    // Where the keyboard starts when the window opens: the first switch.
    void focusFirstControl();

private:
    void updateTabOrder();

    GeneralSection* general_ = nullptr;
    DesktopSection* desktop_ = nullptr;
    AppearanceSection* appearance_ = nullptr;
    SnapshotSection* snapshots_ = nullptr;
    DataSection* data_ = nullptr;
};

}  // namespace zandle
