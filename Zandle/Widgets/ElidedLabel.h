#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "Zandle/Widgets/ShadowedPainting.h"

namespace zandle {

// One line of plain text that is cut at the end with "…" when it does not fit. Its width never
// constrains its window: it asks for the whole text but settles for any width, down to none.
class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(QWidget* parent);

    QString text() const { return text_; }
    void setText(const QString& text);
    // Where the "…" goes; at the end unless set.
    void setElideMode(Qt::TextElideMode mode);
    // The text as it is drawn at the current width.
    QString shownText() const;
    // Draws the text over `shadow`. The label is then taller by the shadow's room above and
    // below, so that the shadow is never cut off; the text stays centred in it.
    void setShadow(const Shadow& shadow);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawText(QPainter& painter, const QRect& area) const;
    // The shown text over its shadow, made again only when what it shows changes.
    const QImage& shadowedPicture(double scale);
    int shadowRoom() const;

    // The whole text's advance, unrounded. Shaping is what measuring costs, and layouts ask for
    // the size hint many times; measured once per text and font (negative: not yet).
    qreal naturalWidth() const;

    QString text_;
    mutable qreal naturalWidth_ = -1;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
    std::optional<Shadow> shadow_;
    QImage shadowed_;  // null: to be made
};

}  // namespace zandle
