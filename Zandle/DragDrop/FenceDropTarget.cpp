/*
 * Adapts the fence store to the drop target interface that drop handling uses. The adapter holds
 * only a weak pointer and locks it on each call. Once the store is gone, queries report no fence
 * or an empty path, and changes do nothing.
 */
#include "Zandle/DragDrop/FenceDropTarget.h"

#include "ZandleCore/Store/FenceStore.h"

namespace zandle {
namespace {

class StoreDropTarget final : public FenceDropTarget {
public:
    explicit StoreDropTarget(std::weak_ptr<FenceStore> store) : store_(std::move(store)) {}

    // A fence whose source is a folder is a portal; any other existing fence is a collection.
    std::optional<FenceKind> fenceKind(const Uuid& fenceID) const override {
        const auto store = store_.lock();
        const auto fence = store ? store->fence(fenceID) : std::nullopt;
        if (!fence) return std::nullopt;
        return fence->source.isFolder() ? FenceKind::portal : FenceKind::collection;
    }
    Path dataDirectory() const override {
        const auto store = store_.lock();
        return store ? store->directory() : Path();
    }
    void moveItem(const Uuid& fenceID, const Uuid& itemID, std::optional<Uuid> before) override {
        if (auto store = store_.lock()) store->moveItem(fenceID, itemID, before);
    }
    void transferItem(const Uuid& itemID, const Uuid& fromFenceID, const Uuid& toFenceID) override {
        if (auto store = store_.lock()) store->transferItem(itemID, fromFenceID, toFenceID);
    }
    void addItems(const std::vector<Path>& urls, const Uuid& fenceID, bool dedupe) override {
        if (auto store = store_.lock()) store->addItems(urls, fenceID, dedupe);
    }
    void moveIntoPortal(const Uuid& fenceID, const std::vector<Path>& urls) override {
        if (auto store = store_.lock()) store->moveIntoPortal(fenceID, urls);
    }

private:
    std::weak_ptr<FenceStore> store_;
};

}  // namespace

// Each call makes a new adapter that shares nothing but the weak store pointer.
std::shared_ptr<FenceDropTarget> FenceDropTarget::forStore(std::weak_ptr<FenceStore> store) {
    return std::make_shared<StoreDropTarget>(std::move(store));
}

}  // namespace zandle
