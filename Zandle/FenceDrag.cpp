#include "Zandle/FenceDrag.h"

#include <QMimeData>

namespace zandle::FenceDrag {

// Placeholder until drag payloads are built; replaced by the drop-handling work.
QString mimeType() {
    return QStringLiteral("application/x-zandle.dragitem");
}

std::optional<Ref>& current() {
    static std::optional<Ref> value;
    return value;
}

QMimeData* makeItemMimeData(const Ref& ref, const std::optional<Url>&, const QString&) {
    current() = ref;
    return new QMimeData;
}

}  // namespace zandle::FenceDrag
