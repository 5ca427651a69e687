#include "Zandle/Grid/FenceItemDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include "Zandle/Grid/FenceItemModel.h"
#include "Zandle/Widgets/ShadowedPainting.h"
#include "Zandle/Widgets/SymbolIcons.h"
#include "ZandleCore/Layout/GridLayout.h"

namespace zandle {
namespace {

constexpr double paddingTop = 4;
constexpr double gapBelowIcon = 3;
// Symbols are drawn sharper than most screens need; there are only two of them per grid.
constexpr double symbolScale = 2;
const Shadow nameShadow{QColor::fromRgbF(0, 0, 0, 0.6f), 1.5, {0, 0.5}};
const QColor secondaryWhite = QColor::fromRgbF(1, 1, 1, 0.55f);

QFont nameFont() {
    QFont font;
    font.setPixelSize(11);
    return font;
}

QImage symbolImage(Symbol symbol, double iconSize) {
    const int pixels = std::max(1, int(iconSize * 0.5));
    return symbolIcon(symbol, secondaryWhite, pixels).pixmap(QSize(pixels, pixels), symbolScale).toImage();
}

}  // namespace

// Names are kept by their size in KiB: a few screens of cells (a name of two lines is about 12 KiB
// on a screen of scale 1, four times that at scale 2).
FenceItemDelegate::FenceItemDelegate(QObject* parent) : QAbstractItemDelegate(parent), names_(4096) {
    docSymbol_ = symbolImage(Symbol::document, iconSize_);
    folderSymbol_ = symbolImage(Symbol::folder, iconSize_);
}

void FenceItemDelegate::setIconSize(double iconSize) {
    if (iconSize == iconSize_) return;
    iconSize_ = iconSize;
    docSymbol_ = symbolImage(Symbol::document, iconSize_);
    folderSymbol_ = symbolImage(Symbol::folder, iconSize_);
    names_.clear();  // the name's width follows the icon size
}

double FenceItemDelegate::highlightOpacity(bool selected, bool hovered) {
    if (selected) return selectedOpacity;
    return hovered ? hoveredOpacity : 0;
}

QSize FenceItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const Size cell = GridLayout::cellSize(iconSize_);
    return QSize(int(cell.width), int(cell.height));
}

// Names have the pixels of the screen they are painted on: sharper ones would be scaled down at
// every paint and hold four times the memory on an ordinary screen. A paint at another scale (the
// window moved to another screen) makes them anew.
const QImage& FenceItemDelegate::nameImage(const QString& name, double scale) const {
    if (scale != namesScale_) {
        names_.clear();
        namesScale_ = scale;
    }
    if (const QImage* cached = names_.object(name)) return *cached;
    auto* made = new QImage(shadowedText(name, nameFont(), Qt::white, GridLayout::cellSize(iconSize_).width,
                                         2, scale, nameShadow));
    made->setDevicePixelRatio(scale);
    names_.insert(name, made, std::max<qsizetype>(1, made->sizeInBytes() / 1024));
    return *made;
}

void FenceItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QRectF area = option.rect;
    const double S = iconSize_;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const double highlight = highlightOpacity(option.state.testFlag(QStyle::State_Selected),
                                              option.state.testFlag(QStyle::State_MouseOver));
    if (highlight > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgbF(1, 1, 1, float(highlight)));
        painter->drawRoundedRect(area, highlightRadius, highlightRadius);
    }

    const QRectF square(area.center().x() - S / 2, area.top() + paddingTop, S, S);
    const QVariant thumbnail = index.data(FenceItemModel::ThumbnailRole);
    if (thumbnail.isValid()) {
        const QImage picture = thumbnail.value<QImage>();
        const QSizeF points = picture.deviceIndependentSize();
        painter->drawImage(QRectF(square.center() - QPointF(points.width() / 2, points.height() / 2), points),
                           picture);
    } else {
        const QImage& symbol = isPortal_ ? folderSymbol_ : docSymbol_;
        const QSizeF points = symbol.deviceIndependentSize();
        painter->drawImage(QRectF(square.center() - QPointF(points.width() / 2, points.height() / 2), points),
                           symbol);
    }

    const double scale = std::max(1.0, painter->device()->devicePixelRatioF());
    const QImage& name = nameImage(index.data(Qt::DisplayRole).toString(), scale);
    const QSizeF namePoints = name.deviceIndependentSize();
    const double margin = shadowMargin(nameShadow);
    painter->drawImage(
        QRectF(area.center().x() - namePoints.width() / 2, square.bottom() + gapBelowIcon - margin,
               namePoints.width(), namePoints.height()),
        name);
    painter->restore();
}

}  // namespace zandle
