#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "ZandleCore/Runtime/Uuid.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace zandle {

class FenceStore;
struct Fence;

// One fence's look in the settings window: its title over the opacity and corner radius sliders
// and the clear glass switch. The controls write the fence through the store.
class FenceAppearanceBlock : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(FenceAppearanceBlock)

public:
    FenceAppearanceBlock(const Fence& fence, std::shared_ptr<FenceStore> store, QWidget* parent);

    Uuid fenceID() const { return id_; }
    // Shows the fence's stored values; a slider being dragged keeps its position.
    void showValues(const Fence& fence);
    // The controls the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const;

private:
    std::shared_ptr<FenceStore> store_;
    Uuid id_;
    QSlider* opacity_ = nullptr;
    QLabel* opacityText_ = nullptr;
    QSlider* cornerRadius_ = nullptr;
    QLabel* cornerRadiusText_ = nullptr;
    QCheckBox* clearGlass_ = nullptr;
};

}  // namespace zandle
