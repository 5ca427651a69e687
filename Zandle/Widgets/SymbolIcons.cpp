#include "Zandle/Widgets/SymbolIcons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "Zandle/Widgets/ThemeIconAnswers.h"

namespace zandle {
namespace {

// The icon theme's name for the symbol; none for those drawn always, so that they take the colour
// they are asked for on the glass.
const char* themeName(Symbol symbol) {
    switch (symbol) {
        case Symbol::rollUp:
            return "pan-up-symbolic";
        case Symbol::rollDown:
            return "pan-down-symbolic";
        case Symbol::menu:
            return "view-more-horizontal-symbolic";
        case Symbol::document:
        case Symbol::folder:
        case Symbol::dropHere:
        case Symbol::missingFolder:
            return nullptr;
    }
    return nullptr;
}

// A folder outline: a tab on the upper left, the body below it.
QPainterPath folderPath(double s) {
    QPainterPath path;
    const double left = s * 0.1, right = s * 0.9, top = s * 0.2, bottom = s * 0.82, tab = s * 0.32;
    path.moveTo(left, bottom);
    path.lineTo(left, top);
    path.lineTo(left + tab, top);
    path.lineTo(left + tab + s * 0.08, top + s * 0.1);
    path.lineTo(right, top + s * 0.1);
    path.lineTo(right, bottom);
    path.closeSubpath();
    path.moveTo(left, top + s * 0.22);
    path.lineTo(right, top + s * 0.22);
    return path;
}

void drawOutlined(QPainter& painter, Symbol symbol, const QColor& colour, double s) {
    QPen pen(colour, std::max(1.0, s * 0.07));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (symbol == Symbol::document) {
        // A page with a folded upper-right corner.
        const double left = s * 0.22, right = s * 0.78, top = s * 0.1, bottom = s * 0.9, fold = s * 0.18;
        QPainterPath page;
        page.moveTo(left, top);
        page.lineTo(right - fold, top);
        page.lineTo(right, top + fold);
        page.lineTo(right, bottom);
        page.lineTo(left, bottom);
        page.closeSubpath();
        page.moveTo(right - fold, top);
        page.lineTo(right - fold, top + fold);
        page.lineTo(right, top + fold);
        painter.drawPath(page);
    } else if (symbol == Symbol::folder) {
        painter.drawPath(folderPath(s));
    } else if (symbol == Symbol::missingFolder) {
        painter.drawPath(folderPath(s * 0.86));
        // A question mark in a badge at the lower right.
        const QPointF centre(s * 0.74, s * 0.72);
        const double r = s * 0.22;
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(Qt::black);
        painter.drawEllipse(centre, r + s * 0.04, r + s * 0.04);
        painter.restore();
        painter.drawEllipse(centre, r, r);
        QFont font;
        font.setPixelSize(std::max(1, int(r * 1.5)));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                         QStringLiteral("?"));
    } else if (symbol == Symbol::dropHere) {
        // An open tray with an arrow pointing into it.
        QPainterPath tray;
        tray.moveTo(s * 0.1, s * 0.6);
        tray.lineTo(s * 0.1, s * 0.88);
        tray.lineTo(s * 0.9, s * 0.88);
        tray.lineTo(s * 0.9, s * 0.6);
        tray.moveTo(s * 0.1, s * 0.6);
        tray.lineTo(s * 0.32, s * 0.6);
        tray.lineTo(s * 0.38, s * 0.7);
        tray.lineTo(s * 0.62, s * 0.7);
        tray.lineTo(s * 0.68, s * 0.6);
        tray.lineTo(s * 0.9, s * 0.6);
        painter.drawPath(tray);
        QPainterPath arrow;
        arrow.moveTo(s * 0.5, s * 0.08);
        arrow.lineTo(s * 0.5, s * 0.52);
        arrow.moveTo(s * 0.34, s * 0.37);
        arrow.lineTo(s * 0.5, s * 0.53);
        arrow.lineTo(s * 0.66, s * 0.37);
        painter.drawPath(arrow);
    }
}

QIcon drawnIcon(Symbol symbol, const QColor& colour, int size) {
    const qreal ratio = 2.0;  // sharp on scaled screens too
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size, mid = s / 2;
    if (symbol == Symbol::document || symbol == Symbol::folder || symbol == Symbol::dropHere ||
        symbol == Symbol::missingFolder) {
        drawOutlined(painter, symbol, colour, s);
    } else if (symbol == Symbol::menu) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const double r = s * 0.09;
        for (double cx : {mid - s * 0.3, mid, mid + s * 0.3}) painter.drawEllipse(QPointF(cx, mid), r, r);
    } else {
        QPen pen(colour, s * 0.14);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const double dy = symbol == Symbol::rollUp ? -s * 0.14 : s * 0.14;
        QPainterPath path;
        path.moveTo(mid - s * 0.28, mid - dy);
        path.lineTo(mid, mid + dy);
        path.lineTo(mid + s * 0.28, mid - dy);
        painter.drawPath(path);
    }
    return QIcon(pixmap);
}

// Every fence asks for the same few symbols; each is drawn (or looked up in the theme) once per
// symbol, colour and size, and handed out as the same shared icon afterwards.
struct SymbolKey {
    Symbol symbol;
    quint64 colour;
    int pixelSize;
    bool operator<(const SymbolKey& other) const {
        return std::tie(symbol, colour, pixelSize) < std::tie(other.symbol, other.colour, other.pixelSize);
    }
};

// Where answers are kept across launches, and the answers of this run; none: the theme is asked.
struct RememberedAnswers {
    std::optional<std::filesystem::path> file;
    std::unique_ptr<ThemeIconAnswers> answers;  // read on the first question
};

RememberedAnswers& remembered() {
    static RememberedAnswers remembered;
    return remembered;
}

bool themeHasIcon(const QString& name) {
    RememberedAnswers& r = remembered();
    if (!r.file) return QIcon::hasThemeIcon(name);
    if (!r.answers)
        r.answers =
            std::make_unique<ThemeIconAnswers>(*r.file, ThemeIconAnswers::currentFingerprint(),
                                               [](const QString& icon) { return QIcon::hasThemeIcon(icon); });
    return r.answers->has(name);
}

QIcon makeSymbolIcon(Symbol symbol, const QColor& colour, int pixelSize) {
    if (const char* name = themeName(symbol); name && themeHasIcon(QString::fromLatin1(name)))
        return QIcon::fromTheme(QString::fromLatin1(name));
    return drawnIcon(symbol, colour, pixelSize);
}

std::map<SymbolKey, QIcon>& madeSymbols() {
    static std::map<SymbolKey, QIcon> made;  // main thread only, like every widget
    return made;
}

// Pictures must not outlive the application object.
void forgetSymbols() {
    madeSymbols().clear();
}

}  // namespace

void rememberThemeIconAnswersIn(const std::filesystem::path& file) {
    remembered() = {file, nullptr};
}

QIcon symbolIcon(Symbol symbol, const QColor& colour, int pixelSize) {
    std::map<SymbolKey, QIcon>& made = madeSymbols();
    if (made.empty()) qAddPostRoutine(forgetSymbols);
    const SymbolKey key{symbol, quint64(colour.rgba64()), pixelSize};
    if (auto it = made.find(key); it != made.end()) return it->second;
    return made.emplace(key, makeSymbolIcon(symbol, colour, pixelSize)).first->second;
}

}  // namespace zandle
