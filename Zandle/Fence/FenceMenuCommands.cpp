#include "Zandle/Fence/FenceMenuCommands.h"

#include <optional>
#include <utility>
#include <vector>

#include "Zandle/Fence/FenceFrames.h"
#include "Zandle/Fence/FenceMenuModel.h"
#include "Zandle/Fence/FenceTexts.h"
#include "Zandle/Prompts.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

// The folder's files stay where they are; the fence now lists them as its own items.
void convertToCollection(FenceStore& store, const Fence& fence) {
    std::vector<FenceItem> items = store.visibleItems(fence);
    store.updateFence(fence.id, [&](Fence& f) { f.source = FenceSource::items(std::move(items)); });
    store.watchStorage(fence.id);
}

}  // namespace

FenceMenuFollowUp performFenceCommand(FenceStore& store, const Uuid& fenceID, const FenceMenuEntry& entry) {
    const std::optional<Fence> fence = store.fence(fenceID);
    if (!fence) return FenceMenuFollowUp::none;
    switch (entry.command) {
        case FenceCommand::none:
            return FenceMenuFollowUp::none;
        case FenceCommand::rename:
            return FenceMenuFollowUp::rename;
        case FenceCommand::toggleCollapsed:
            store.updateFence(fenceID, [](Fence& f) { FenceFrames::toggleCollapsed(f); });
            return FenceMenuFollowUp::none;
        case FenceCommand::setIconSize:
            store.updateFence(fenceID, [&](Fence& f) { f.iconSize = std::get<double>(entry.value); });
            return FenceMenuFollowUp::none;
        case FenceCommand::setSortOrder:
            store.updateFence(fenceID,
                              [&](Fence& f) { f.sortOrder = std::get<FenceSortOrder>(entry.value); });
            return FenceMenuFollowUp::none;
        case FenceCommand::setTint:
            store.updateFence(fenceID, [&](Fence& f) { f.tint = std::get<FenceTint>(entry.value); });
            return FenceMenuFollowUp::none;
        case FenceCommand::setCornerRadius:
            store.updateAppearance(fenceID, std::nullopt, std::get<double>(entry.value), std::nullopt);
            return FenceMenuFollowUp::none;
        case FenceCommand::setOpacity:
            store.updateAppearance(fenceID, std::get<double>(entry.value), std::nullopt, std::nullopt);
            return FenceMenuFollowUp::none;
        case FenceCommand::toggleClearGlass:
            store.updateAppearance(fenceID, std::nullopt, std::nullopt, !fence->clearGlass);
            return FenceMenuFollowUp::none;
        case FenceCommand::openSettings:
            return FenceMenuFollowUp::openSettings;
        case FenceCommand::makePortal:
            return FenceMenuFollowUp::makePortal;
        case FenceCommand::convertToCollection:
            convertToCollection(store, *fence);
            return FenceMenuFollowUp::none;
        case FenceCommand::deleteFence:
            return FenceMenuFollowUp::confirmDelete;
    }
    return FenceMenuFollowUp::none;
}

void deleteFenceAsking(std::shared_ptr<FenceStore> store, Prompts& prompts, Uuid fenceID) {
    const std::optional<Fence> fence = store->fence(fenceID);
    if (!fence) return;
    std::size_t managed = 0;
    for (const FenceItem& item : store->visibleItems(*fence))
        if (store->isManagedItem(item, fenceID)) ++managed;
    if (managed == 0) {
        store->removeFence(fenceID);
        return;
    }
    const DeleteAlertText text = deleteAlertText(fence->title, managed);
    switch (prompts.askDelete(text.message, text.informative)) {
        case Prompts::DeleteChoice::moveFilesToDesktop:
            store->removeFence(fenceID);
            break;
        case Prompts::DeleteChoice::keepFiles:
            store->removeFenceKeepingFiles(fenceID);
            break;
        case Prompts::DeleteChoice::cancel:
            break;
    }
}

}  // namespace zandle
