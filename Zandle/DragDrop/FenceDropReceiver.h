#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ZandleCore/Runtime/Uuid.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace zandle {

class FenceStore;

// What a fence's content area does with a drag over it: it decides once per drag whether the
// fence takes it, lights the fence up while a taken drag hovers, and hands the drop to the store.
// The grid and the light area of an empty collection share it, so both take the same drops.
class FenceDropReceiver {
public:
    FenceDropReceiver(Uuid fenceID, std::weak_ptr<FenceStore> store);

    // Told when the drop highlight goes on or off.
    std::function<void(bool)> onHighlight;

    void enter(QDragEnterEvent& event);
    void move(QDragMoveEvent& event);
    void leave();
    // `before` is the item the drop landed on, if any.
    void drop(QDropEvent& event, std::optional<Uuid> before);

private:
    void setHighlight(bool on);

    Uuid fenceID_;
    std::weak_ptr<FenceStore> store_;
    bool highlighted_ = false;
    bool taken_ = false;  // the drag offers a type a fence takes
};

}  // namespace zandle
