/*
 * Builds icons from PNG files whose pixels are decoded only when first asked for. bundledIcon
 * reads just each file's header to learn its size and stores path and size in a Pictures object.
 * That object is wrapped in a BundledIconEngine. On each request the engine picks an entry with
 * bestFor, decodes it once through pixmapOf, scales it down to fit, and derives non-normal modes
 * through the style. Clones of the engine hold the same shared Pictures, so every copy of the icon
 * reuses one decode.
 */
#include "Zandle/Widgets/BundledIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <memory>
#include <vector>

namespace zandle {
namespace {

struct PngReader : QImageReader {
    explicit PngReader(const QString& path) : QImageReader(path, "png") {
        // Without this the reader would probe formats by content, which is the plugin lookup the
        // header says to avoid.
        setAutoDetectImageFormat(false);  // no plugin is asked; the built-in reader reads PNG
    }
};

int area(const QSize& s) {
    return s.width() * s.height();
}

// The pictures of one icon, shared by the icon's copies so that each file is read once.
struct Pictures {
    struct Entry {
        QString path;
        QSize size;  // from the file's header; the pixels wait for the first use
        QPixmap pixmap;
        bool read = false;
    };
    std::vector<Entry> entries;

    // Example with entries 16×16, 32×32 and 64×64 and a request of 24×24 (area 576). Best starts
    // at 16. For 32, min(1024,256)=256 is below 576, so the larger 1024 wins and best becomes 32.
    // For 64, min(4096,1024)=1024 is at least 576, so 1024 is kept. Null is returned only when
    // there are no entries; on equal areas the later entry wins.
    Entry* bestFor(const QSize& size) {
        // Among pictures at least as large as asked the smallest, else the largest.
        Entry* best = nullptr;
        const int wanted = area(size);
        for (Entry& e : entries) {
            if (!best) {
                best = &e;
                continue;
            }
            const int a = area(e.size), b = area(best->size);
            const int chosen = std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b);
            if (chosen == a) best = &e;
        }
        return best;
    }

    const QPixmap& pixmapOf(Entry& e) {
        if (!e.read) {
            // Marked read before decoding, so a file that fails to decode is not read again on
            // every request; its pixmap stays null.
            e.read = true;
            e.pixmap = QPixmap::fromImage(PngReader(e.path).read());
            // The decoded size replaces the header's, so that later choices and fits use the real
            // pixels.
            if (!e.pixmap.isNull()) e.size = e.pixmap.size();
        }
        return e.pixmap;
    }
};

// Only shrinks, keeping the aspect ratio, and never enlarges: 64×32 asked at 32×32 gives 32×16,
// while 16×16 asked at 32×32 stays 16×16.
QSize fitted(QSize actual, const QSize& size) {
    if (!actual.isNull() && (actual.width() > size.width() || actual.height() > size.height()))
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

class BundledIconEngine final : public QIconEngine {
public:
    explicit BundledIconEngine(std::shared_ptr<Pictures> pictures) : pictures_(std::move(pictures)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        // The pixmap is requested in device pixels and drawn into the logical rect, so
        // high-density screens get a sharp picture.
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        Pictures::Entry* e = pictures_->bestFor(size);
        return e ? fitted(e->size, size) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override {
        Pictures::Entry* e = pictures_->bestFor(size);
        if (!e) return {};
        QPixmap pm = pictures_->pixmapOf(*e);
        if (pm.isNull()) return pm;
        const QSize actual = fitted(pm.size(), size);
        if (pm.size() != actual) pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The pictures are all of the normal mode; the others are made from it as the style makes them.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option(0);
            option.palette = QApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!generated.isNull()) pm = generated;
        }
        return pm;
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        // Only Normal/Off has real pictures; the other modes are generated, so they report no
        // sizes of their own.
        if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
        for (const Pictures::Entry& e : pictures_->entries) sizes << e.size;
        return sizes;
    }

    bool isNull() override { return pictures_->entries.empty(); }
    QString key() const override { return QStringLiteral("zandle.bundled"); }
    // The copy shares pictures_ rather than reading the files again.
    QIconEngine* clone() const override { return new BundledIconEngine(pictures_); }

private:
    std::shared_ptr<Pictures> pictures_;
};

}  // namespace

QImage readBundledPng(const QString& path) {
    return PngReader(path).read();
}

QIcon bundledIcon(const QStringList& paths) {
    auto pictures = std::make_shared<Pictures>();
    for (const QString& path : paths) {
        const QSize size = PngReader(path).size();  // the header alone
        // A missing file or non-PNG gives an invalid header size and is dropped; if every path is
        // dropped the icon is null.
        if (size.isValid()) pictures->entries.push_back({path, size, {}, false});
    }
    return QIcon(new BundledIconEngine(std::move(pictures)));
}

}  // namespace zandle
