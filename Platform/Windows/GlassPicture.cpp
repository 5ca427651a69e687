#include "Platform/Windows/GlassPicture.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace zandle {
namespace {

// Enough copies of the middle row that a tall fence is drawn in a few copies, not one per row.
constexpr int blockHeight = 16;
// Pictures kept for reuse: every look a fence can take at a few sizes (a resize makes new ones).
constexpr std::size_t cacheEntries = 16;

bool sameRow(const QImage& image, int a, int b) {
    return std::memcmp(image.constScanLine(a), image.constScanLine(b), std::size_t(image.bytesPerLine())) ==
           0;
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
    // The longest run of rows equal to the middle one: found, not assumed, so that the copy is
    // exact whatever the corners and the rim look like.
    const int middle = size.height() / 2;
    int first = middle;
    while (first > 0 && sameRow(full, first - 1, middle)) --first;
    int end = middle + 1;
    while (end < size.height() && sameRow(full, end, middle)) ++end;

    picture->topRows_ = first;
    picture->middleRows_ = end - first;
    picture->blockRows_ = std::min(picture->middleRows_, blockHeight);
    const int bottomRows = size.height() - end;
    QImage rows(size.width(), first + picture->blockRows_ + bottomRows, QImage::Format_ARGB32_Premultiplied);
    const auto copyRow = [&](int from, int to) {
        std::memcpy(rows.scanLine(to), full.constScanLine(from), std::size_t(full.bytesPerLine()));
    };
    for (int y = 0; y < first; ++y) copyRow(y, y);
    for (int i = 0; i < picture->blockRows_; ++i) copyRow(middle, first + i);
    for (int y = end; y < size.height(); ++y) copyRow(y, y - end + first + picture->blockRows_);
    picture->rows_ = std::move(rows);
    return picture;
}

void GlassPicture::draw(QPainter& painter) const {
    if (rows_.isNull()) return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int width = size_.width();
    const auto copy = [&](int targetY, int sourceY, int height) {
        if (height > 0) painter.drawImage(QPoint(0, targetY), rows_, QRect(0, sourceY, width, height));
    };
    copy(0, 0, topRows_);
    for (int y = 0; y < middleRows_; y += blockRows_)
        copy(topRows_ + y, topRows_, std::min(blockRows_, middleRows_ - y));
    const int end = topRows_ + middleRows_;
    copy(end, topRows_ + blockRows_, size_.height() - end);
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
