#pragma once

#include <QWidget>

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The whole text's advance, unrounded. Shaping is what measuring costs, and layouts ask for
    // the size hint many times; measured once per text and font (negative: not yet).
    qreal naturalWidth() const;

    QString text_;
    mutable qreal naturalWidth_ = -1;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
};

}  // namespace zandle
