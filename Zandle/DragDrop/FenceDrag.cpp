#include "Zandle/DragDrop/FenceDrag.h"

#include <QMimeData>
#include <QUrl>

namespace zandle::FenceDrag {

QString mimeType() {
    return QStringLiteral("application/x-zandle.dragitem");
}

std::optional<Ref>& current() {
    static std::optional<Ref> value;
    return value;
}

// X11 drags (XDND) have no field for a suggested file name; other programs get the file itself
// through its URL, and an item whose file is missing offers them nothing.
QMimeData* makeItemMimeData(const Ref& ref, const std::optional<Path>& fileURL, const QString&) {
    current() = ref;
    auto* mime = new QMimeData;
    mime->setData(mimeType(), QByteArray::fromStdString(ref.itemID.toString()));
    if (fileURL) mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(fileURL->string()))});
    return mime;
}

}  // namespace zandle::FenceDrag
