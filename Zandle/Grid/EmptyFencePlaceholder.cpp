#include "Zandle/Grid/EmptyFencePlaceholder.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "Zandle/Widgets/ShadowedPainting.h"
#include "Zandle/Widgets/SymbolIcons.h"

namespace zandle {

namespace {

// The placeholder's words, in the language the application speaks.
class EmptyFence {
    Q_DECLARE_TR_FUNCTIONS(EmptyFence)
};

}  // namespace

EmptyFencePlaceholder emptyFencePlaceholder(bool isPortal) {
    if (isPortal) return {Symbol::missingFolder, EmptyFence::tr("Folder is empty").toStdString()};
    return {Symbol::dropHere, EmptyFence::tr("Drag files here").toStdString()};
}

namespace {

constexpr double placeholderPadding = 24;
constexpr double placeholderSpacing = 8;
constexpr int placeholderSymbolSize = 28;

// The placeholder's text over its shadow. Every empty fence of one width shows the same picture,
// so it is made once, not once per fence and paint; a few widths are kept (main thread only).
QImage placeholderText(const QString& text, const QFont& font, double width, double scale) {
    struct Made {
        QString text;
        QString font;
        double width;
        double scale;
        QImage picture;
    };
    static std::vector<Made> made;  // most recently used last
    const QString fontKey = font.key();
    const auto found = std::find_if(made.begin(), made.end(), [&](const Made& m) {
        return m.text == text && m.font == fontKey && m.width == width && m.scale == scale;
    });
    if (found != made.end()) {
        std::rotate(found, found + 1, made.end());
        return made.back().picture;
    }
    QImage picture = shadowedText(text, font, QColor::fromRgbF(1, 1, 1, 0.75f), width, 1, scale,
                                  zandle::Shadow{QColor::fromRgbF(0, 0, 0, 0.4f), 1, {0, 0}});
    constexpr std::size_t kept = 8;
    if (made.size() == kept) made.erase(made.begin());
    made.push_back({text, fontKey, width, scale, picture});
    return picture;
}

}  // namespace

void paintEmptyFencePlaceholder(QPainter& painter, bool isPortal, const QSize& area, double scale) {
    const EmptyFencePlaceholder placeholder = emptyFencePlaceholder(isPortal);
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    // Unhinted: before its first hinted glyph, FreeType's autohinter measures about a hundred
    // reference glyphs of a Chinese face, which keeps some 2 MiB of the font file resident for
    // the whole run. Unhinted strokes are a shade softer and look the same at this size.
    font.setHintingPreference(QFont::PreferNoHinting);
    const QImage text = placeholderText(QString::fromStdString(placeholder.text), font,
                                        std::max(1, area.width() - 20), scale);
    const QPixmap symbol =
        symbolIcon(placeholder.symbol, QColor::fromRgbF(1, 1, 1, 0.65f), placeholderSymbolSize)
            .pixmap(QSize(placeholderSymbolSize, placeholderSymbolSize), scale);
    const QSizeF textSize = text.deviceIndependentSize();
    const double margin = shadowMargin(zandle::Shadow{Qt::black, 1, {0, 0}});
    const double height = placeholderSymbolSize + placeholderSpacing + textSize.height() - 2 * margin;
    const double top = std::max(placeholderPadding, (area.height() - height) / 2);
    const double centre = area.width() / 2.0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(
        QRectF(centre - placeholderSymbolSize / 2.0, top, placeholderSymbolSize, placeholderSymbolSize),
        symbol, QRectF(symbol.rect()));
    painter.drawImage(QRectF(QPointF(centre - textSize.width() / 2,
                                     top + placeholderSymbolSize + placeholderSpacing - margin),
                             textSize),
                      text);
}

}  // namespace zandle
