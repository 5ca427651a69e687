/*
 * Builds the top strip of the settings window: a painted 2 × 2 outline mark beside the program's
 * name in bold and a dimmed, translatable subtitle. The mark and the text column sit in one row
 * with fixed margins, and a trailing stretch keeps them packed to the left.
 */
#include "Zandle/Settings/SettingsHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Zandle/Settings/SettingsForm.h"

namespace zandle {
namespace {

// The 2 × 2 grid mark.
class GridMark : public QWidget {
public:
    explicit GridMark(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::PlaceholderText), 2.2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Cells start at 2.5 and 15 (10.5 plus a 2 gap), so the second ends at 25.5; half of the
        // 2.2 pen lies outside each edge, so the strokes span 1.4 to 26.6 and stay inside the 28 ×
        // 28 widget.
        const qreal cell = 10.5;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                painter.drawRoundedRect(QRectF(2.5 + c * (cell + 2), 2.5 + r * (cell + 2), cell, cell), 2.5,
                                        2.5);
    }
};

}  // namespace

SettingsHeader::SettingsHeader(QWidget* parent) : QWidget(parent) {
    QHBoxLayout* r = SettingsForm::row(this);
    r->setContentsMargins(20, 18, 20, 14);
    r->setSpacing(10);
    r->addWidget(new GridMark(this), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(
        SettingsForm::sized(SettingsForm::label(QStringLiteral("Zandle"), this), 16, QFont::Bold));
    names->addWidget(SettingsForm::secondary(SettingsForm::label(tr("Desktop fences"), this, 11)));
    r->addLayout(names);
    r->addStretch(1);
}

}  // namespace zandle
