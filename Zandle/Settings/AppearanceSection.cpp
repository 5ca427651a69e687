#include "Zandle/Settings/AppearanceSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Zandle/Settings/FenceAppearanceBlock.h"
#include "Zandle/Settings/SettingsForm.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

AppearanceSection::AppearanceSection(std::shared_ptr<FenceStore> store, QWidget* parent)
    : QGroupBox(tr("Fence Appearance"), parent), store_(std::move(store)) {
    column_ = SettingsForm::sectionColumn(this);
    refresh();
    storeChanges_ = store_->observeChanges([this] { refresh(); });
}

AppearanceSection::~AppearanceSection() = default;

std::vector<QWidget*> AppearanceSection::tabOrder() const {
    std::vector<QWidget*> order;
    for (const FenceAppearanceBlock* block : fenceBlocks_) {
        const std::vector<QWidget*> controls = block->tabOrder();
        order.insert(order.end(), controls.begin(), controls.end());
    }
    return order;
}

QWidget* AppearanceSection::buildBlocks() {
    auto* blocks = new QWidget;
    auto* column = new QVBoxLayout(blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    fenceBlocks_.clear();
    const auto& fences = store_->document().fences;
    if (fences.empty()) {
        QLabel* none = SettingsForm::secondary(SettingsForm::label(tr("No fences yet"), blocks));
        none->setObjectName(QStringLiteral("noFences"));
        column->addWidget(none);
        return blocks;
    }
    for (const Fence& fence : fences) {
        auto* block = new FenceAppearanceBlock(fence, store_, blocks);
        column->addWidget(block);
        fenceBlocks_.push_back(block);
    }
    return blocks;
}

void AppearanceSection::refresh() {
    std::vector<std::string> fenceKeys;
    for (const Fence& fence : store_->document().fences)
        fenceKeys.push_back(fence.id.toString() + "\n" + fence.title);
    const bool rebuild = !blocks_ || fenceKeys != fenceKeys_;
    if (rebuild) {
        // The old blocks may be running the change that led here: they go once it has returned.
        if (blocks_) {
            blocks_->hide();
            blocks_->deleteLater();
        }
        blocks_ = buildBlocks();
        column_->addWidget(blocks_);
        blocks_->show();  // at once, not when the layout next runs
        fenceKeys_ = std::move(fenceKeys);
    }
    for (FenceAppearanceBlock* block : fenceBlocks_)
        if (const Fence* fence = store_->findFence(block->fenceID())) block->showValues(*fence);
    if (rebuild && onRebuilt) onRebuilt();
}

}  // namespace zandle
