#include "Zandle/Widgets/GlassPicture.h"

#include <QAbstractEventDispatcher>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace zandle {
namespace {

// Blocks of the repeated runs: big enough that a large fence is drawn in a few copies per row
// of pixels, small enough to keep the picture to a few KiB.
constexpr int blockSide = 16;
// Qt's raster engine hands a fill of 96 rows or more to its thread pool in parts of 64 rows and
// waits for them: for a fence's few KiB of pixels the hand-over costs more than the copying, in
// wake-ups of other threads. Tall pieces are drawn in bands below that.
constexpr int bandRows = 64;
// Pictures kept for reuse: every look a fence can take at a few sizes (a resize makes new ones).
constexpr std::size_t cacheEntries = 16;

// The antialiased fills hand their spans to those threads too, in batches of up to 256: a whole
// glass at once wakes them a dozen times per fill. Painted a strip of rows at a time, each fill
// stays below the hand-over's 96 spans. Rows through a rounded corner have many spans each (up to
// a 48-point corner), the rows between the corners three. A clip changes no pixel inside it, so
// the strips together are exactly the glass painted at once.
constexpr int cornerStripRows = 8;
constexpr int middleStripRows = 24;

// The full glass each picture is cut from, painted in a canvas kept while the event loop is busy:
// at start-up the looks are painted one after another, and a fresh canvas for each has its pages
// faulted in anew. The canvas goes when the loop goes to sleep.
QImage canvasFor(QSize size) {
    static QImage kept;
    static bool releaseArmed = false;
    if (!releaseArmed) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            releaseArmed = true;
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { kept = QImage(); });
        }
    }
    if (kept.width() < size.width() || kept.height() < size.height())
        kept = QImage(size.expandedTo(kept.size()), QImage::Format_ARGB32_Premultiplied);
    // A view of the kept pixels at the wanted size; it shares them, copies of its parts do not.
    return QImage(kept.bits(), size.width(), size.height(), kept.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
}

// Compares the glass's own pixels only: a row of the canvas may run on past them.
bool sameRow(const QImage& image, int a, int b) {
    return std::memcmp(image.constScanLine(a), image.constScanLine(b),
                       std::size_t(image.width()) * sizeof(QRgb)) == 0;
}

// Which columns are the same as column `middle` from top to bottom: read a row at a time, as the
// pixels lie in memory.
std::vector<bool> columnsLike(const QImage& image, int middle) {
    const int width = image.width(), height = image.height();
    std::vector<bool> same(std::size_t(width), true);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (row[x] != row[middle]) same[std::size_t(x)] = false;
    }
    return same;
}

}  // namespace

std::shared_ptr<const GlassPicture> GlassPicture::render(QSize size, const GlassAppearance& appearance,
                                                         bool compositing) {
    auto picture = std::make_shared<GlassPicture>();
    picture->size_ = size;
    if (size.isEmpty()) return picture;
    QImage full = canvasFor(size);
    full.fill(Qt::transparent);
    {
        QPainter painter(&full);
        const int cornerRows = int(std::ceil(appearance.cornerRadius)) + 2;
        for (int top = 0; top < size.height();) {
            const bool corner = top < cornerRows || top + middleStripRows > size.height() - cornerRows;
            const int rows = std::min(corner ? cornerStripRows : middleStripRows, size.height() - top);
            painter.setClipRect(QRect(0, top, size.width(), rows));
            paintGlass(painter, size, appearance, compositing);
            top += rows;
        }
    }
    // The longest runs of rows and of columns equal to the middle one: found, not assumed, so
    // that the copy is exact whatever the corners and the rim look like. Where the middle row
    // and the middle column cross, every pixel is the same.
    const auto findRun = [](int total, const auto& same) {
        Bands bands;
        bands.total = total;
        const int middle = total / 2;
        int first = middle;
        while (first > 0 && same(first - 1, middle)) --first;
        int end = middle + 1;
        while (end < total && same(end, middle)) ++end;
        bands.before = first;
        bands.run = end - first;
        bands.block = std::min(bands.run, blockSide);
        return bands;
    };
    picture->rows_ = findRun(size.height(), [&](int a, int b) { return sameRow(full, a, b); });
    const std::vector<bool> columns = columnsLike(full, size.width() / 2);
    picture->columns_ = findRun(size.width(), [&](int a, int) { return bool(columns[std::size_t(a)]); });

    // Each piece: where it starts in the glass and how much of it is kept, one way and the other.
    const auto spans = [](const Bands& b) {
        return std::array<std::pair<int, int>, 3>{
            {{0, b.before}, {b.before, b.block}, {b.before + b.run, b.after()}}};
    };
    const auto rowSpans = spans(picture->rows_), columnSpans = spans(picture->columns_);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const QRect part(columnSpans[c].first, rowSpans[r].first, columnSpans[c].second,
                             rowSpans[r].second);
            if (!part.isEmpty()) picture->pieces_[r][c] = full.copy(part);
        }
    return picture;
}

std::size_t GlassPicture::bytes() const {
    std::size_t total = 0;
    for (const auto& row : pieces_)
        for (const QImage& piece : row) total += std::size_t(piece.width()) * std::size_t(piece.height()) * 4;
    return total;
}

void GlassPicture::draw(QPainter& painter) const {
    if (size_.isEmpty()) return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const auto spans = [](const Bands& b) {
        return std::array<std::pair<int, int>, 3>{
            {{0, b.before}, {b.before, b.run}, {b.before + b.run, b.after()}}};
    };
    const auto rowSpans = spans(rows_), columnSpans = spans(columns_);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const QImage& piece = pieces_[r][c];
            const QRect target(columnSpans[c].first, rowSpans[r].first, columnSpans[c].second,
                               rowSpans[r].second);
            if (piece.isNull() || target.isEmpty()) continue;
            if (piece.size() == target.size() && piece.height() <= bandRows) {
                painter.drawImage(target.topLeft(), piece);
                continue;
            }
            painter.setBrushOrigin(target.topLeft());
            const QBrush brush(piece);
            for (int top = target.top(); top <= target.bottom(); top += bandRows)
                painter.fillRect(
                    QRect(target.left(), top, target.width(), std::min(bandRows, target.bottom() + 1 - top)),
                    brush);
        }
    painter.restore();
}

GlassPictureCache& GlassPictureCache::shared() {
    static GlassPictureCache cache;
    return cache;
}

std::shared_ptr<const GlassPicture> GlassPictureCache::picture(QSize size, const GlassAppearance& appearance,
                                                               bool compositing) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.size == size && e.appearance == appearance && e.compositing == compositing;
    });
    if (found != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, found);
        return entries_.front().picture;
    }
    entries_.push_front({size, appearance, compositing, GlassPicture::render(size, appearance, compositing)});
    if (entries_.size() > cacheEntries) entries_.pop_back();
    return entries_.front().picture;
}

}  // namespace zandle
