#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGroupBox>

#include "ZandleCore/Runtime/Signal.h"

class QVBoxLayout;

namespace zandle {

class FenceAppearanceBlock;
class FenceStore;

// "Fence Appearance": one block of appearance controls per fence, in the document's order. The blocks are
// rebuilt only when fences come, go or are renamed; other changes update their values in place,
// so a slider being dragged is never replaced under the pointer.
class AppearanceSection : public QGroupBox {
    Q_DECLARE_TR_FUNCTIONS(AppearanceSection)

public:
    explicit AppearanceSection(std::shared_ptr<FenceStore> store, QWidget* parent = nullptr);
    ~AppearanceSection() override;

    // The controls the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const;

    // Runs after the blocks were rebuilt: their controls are new.
    std::function<void()> onRebuilt;

private:
    void refresh();
    QWidget* buildBlocks();

    std::shared_ptr<FenceStore> store_;
    QVBoxLayout* column_ = nullptr;
    QWidget* blocks_ = nullptr;
    std::vector<FenceAppearanceBlock*> fenceBlocks_;
    // What the blocks were last built from.
    std::vector<std::string> fenceKeys_;
    Subscription storeChanges_;
};

}  // namespace zandle
