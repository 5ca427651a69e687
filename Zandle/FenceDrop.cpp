#include "Zandle/FenceDrop.h"

#include <QMimeData>

namespace zandle {

// Placeholder until drop handling is built.
FenceDrop::FenceDrop(std::weak_ptr<FenceStore> store) : store_(std::move(store)) {}

bool FenceDrop::offersAcceptedType(const QMimeData&) {
    return false;
}

bool FenceDrop::handleDrop(const QMimeData&, const Uuid&, std::optional<Uuid>) {
    return false;
}

void FenceDrop::transferAcrossFences(const FenceDrag::Ref&, const Uuid&) {}

}  // namespace zandle
