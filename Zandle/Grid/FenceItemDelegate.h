#pragma once

#include <QAbstractItemDelegate>
#include <QCache>
#include <QImage>

namespace zandle {

// Paints one item of a fence's grid: its picture (or the generic symbol until the picture
// arrives) over its shadow, its name of at most two lines below, and the rounded highlight while
// it is selected or under the pointer.
class FenceItemDelegate final : public QAbstractItemDelegate {
public:
    explicit FenceItemDelegate(QObject* parent = nullptr);

    void setIconSize(double iconSize);
    // Items of a portal wait under a folder symbol, others under a page.
    void setPortal(bool isPortal) { isPortal_ = isPortal; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr double selectedOpacity = 0.22;
    static constexpr double hoveredOpacity = 0.12;
    static constexpr double highlightRadius = 8;
    // What the highlight of an item in `state` is filled with (none: transparent).
    static double highlightOpacity(bool selected, bool hovered);
    // What the names kept for painting hold, in KiB.
    qsizetype namesKiB() const { return names_.totalCost(); }

private:
    // The name over its shadow at `scale` pixels per point.
    const QImage& nameImage(const QString& name, double scale) const;

    double iconSize_ = 64;
    bool isPortal_ = false;
    QImage docSymbol_;
    QImage folderSymbol_;
    mutable QCache<QString, QImage> names_;
    mutable double namesScale_ = 1;  // of every picture in names_
};

}  // namespace zandle
