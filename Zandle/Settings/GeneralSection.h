#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QGroupBox>

#include "ZandleCore/Runtime/Signal.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace zandle {

class Autostart;
class FenceStore;

// "General": starting at login and the icon size of every fence. The launch switch shows
// the system's status, not the stored choice.
class GeneralSection : public QGroupBox {
    Q_DECLARE_TR_FUNCTIONS(GeneralSection)

public:
    GeneralSection(std::shared_ptr<FenceStore> store, Autostart& autostart, QWidget* parent = nullptr);
    ~GeneralSection() override;

    // The controls the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const;

private:
    void refresh();
    void launchAtLoginSwitched(bool wanted);

    std::shared_ptr<FenceStore> store_;
    Autostart& autostart_;
    QCheckBox* launchAtLogin_ = nullptr;
    QSlider* iconSize_ = nullptr;
    QLabel* iconSizeText_ = nullptr;
    Subscription storeChanges_;
};

}  // namespace zandle
