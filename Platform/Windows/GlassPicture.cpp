#include "Platform/Windows/GlassPicture.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>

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

bool sameRow(const QImage& image, int a, int b) {
    return std::memcmp(image.constScanLine(a), image.constScanLine(b), std::size_t(image.bytesPerLine())) ==
           0;
}

bool sameColumn(const QImage& image, int a, int b) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (row[a] != row[b]) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const GlassPicture> GlassPicture::render(QSize size, const GlassAppearance& appearance,
                                                         bool compositing) {
    auto picture = std::make_shared<GlassPicture>();
    picture->size_ = size;
    if (size.isEmpty()) return picture;
    QImage full(size, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    {
        QPainter painter(&full);
        paintGlass(painter, size, appearance, compositing);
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
    picture->columns_ = findRun(size.width(), [&](int a, int b) { return sameColumn(full, a, b); });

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
