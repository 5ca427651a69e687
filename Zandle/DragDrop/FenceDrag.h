#pragma once

#include <optional>

#include <QString>

#include "ZandleCore/Runtime/Uuid.h"
#include "ZandleCore/Runtime/Vocabulary.h"

class QMimeData;

namespace zandle {

// The private drag type and the item whose drag started last in this process. Main thread only.
namespace FenceDrag {

struct Ref {
    Uuid fenceID;
    Uuid itemID;
    bool operator==(const Ref&) const = default;
};

// The application's own MIME type for item drags; it ends in ".dragitem".
QString mimeType();

// The item being dragged; set when an item drag starts, cleared by the first fence drop that uses it.
std::optional<Ref>& current();

// Starts an item drag: sets current() and returns the payload (the private type carrying the item
// id's text, plus the file URL when the item's file is found, so other programs get the file).
QMimeData* makeItemMimeData(const Ref& ref, const std::optional<Path>& fileURL, const QString& suggestedName);

}  // namespace FenceDrag
}  // namespace zandle
