#pragma once

#include <memory>
#include <optional>

#include "Zandle/DragDrop/FenceDrag.h"

class QMimeData;

namespace zandle {

class FenceStore;
class FenceDropTarget;

// What happens when something is dropped on a fence: an item moved within or between fences, or
// files from other programs. Every effect goes through the store.
class FenceDrop {
public:
    explicit FenceDrop(std::weak_ptr<FenceStore> store);
    explicit FenceDrop(std::shared_ptr<FenceDropTarget> target);

    // Whether a drag offering these types is taken at all (the private type or file URLs); the
    // grid shows its drop highlight only for these.
    static bool offersAcceptedType(const QMimeData& mime);

    // Handles a drop on fence `fenceID`; `before` is the item dropped on, if any. Returns whether
    // the drop is accepted.
    bool handleDrop(const QMimeData& mime, const Uuid& fenceID, std::optional<Uuid> before);

    void transferAcrossFences(const FenceDrag::Ref& ref, const Uuid& toFence);

private:
    std::shared_ptr<FenceDropTarget> target_;
};

}  // namespace zandle
