#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ZandleCore/Runtime/Uuid.h"
#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

class FenceStore;

// The store operations a drop on a fence may lead to, so that drop decisions can be checked
// without a store. The store's own target does nothing once the store is gone.
class FenceDropTarget {
public:
    enum class FenceKind { collection, portal };

    virtual ~FenceDropTarget() = default;

    // Nothing when there is no such fence.
    virtual std::optional<FenceKind> fenceKind(const Uuid& fenceID) const = 0;
    // The folder that holds the document and every fence's storage folder.
    virtual Path dataDirectory() const = 0;

    virtual void moveItem(const Uuid& fenceID, const Uuid& itemID, std::optional<Uuid> before) = 0;
    virtual void transferItem(const Uuid& itemID, const Uuid& fromFenceID, const Uuid& toFenceID) = 0;
    virtual void addItems(const std::vector<Path>& urls, const Uuid& fenceID, bool dedupe) = 0;
    virtual void moveIntoPortal(const Uuid& fenceID, const std::vector<Path>& urls) = 0;

    static std::shared_ptr<FenceDropTarget> forStore(std::weak_ptr<FenceStore> store);
};

}  // namespace zandle
