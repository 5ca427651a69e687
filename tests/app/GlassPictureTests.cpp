#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <string>
#include <vector>

#include "Zandle/Widgets/GlassLayer.h"
#include "Zandle/Widgets/GlassPicture.h"
#include "Platform/Windows/WindowSystem.h"
#include "tests/app/support/AppTestSupport.h"
#include "tests/app/support/FakeWindowSystem.h"

namespace zandle {
namespace {

constexpr Rgba blueTint{0.25, 0.62, 1.0, 0.55};
constexpr Rgba graphiteTint{0.25, 0.28, 0.34, 0.6};

// A canvas with something already on it, so that a picture that fails to replace it shows.
QImage canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 40, 90, 180));
    return image;
}

std::string describe(QSize size, const GlassAppearance& look, bool compositing) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height()) + " radius " +
           std::to_string(look.cornerRadius) + (look.tint ? " tinted" : "") + (look.clear ? " clear" : "") +
           (compositing ? " composited" : " opaque");
}

// Every fence copies the shared picture instead of painting: the pixels must be the very ones
// painting gives, at any size (rolled up, odd, smaller than its corners), look and clip.
TEST(GlassPicture, CopiesExactlyWhatPaintingGives) {
    const QSize sizes[] = {{260, 190}, {260, 30}, {201, 141}, {36, 36}, {7, 300}, {500, 1}, {700, 880}};
    const GlassAppearance looks[] = {
        {std::nullopt, 18.0, false},
        {blueTint, 18.0, true},
        {graphiteTint, 30.0, false},
        {graphiteTint, 48.0, true},
        {blueTint, 0.0, false},
    };
    const QPoint offset(13, 7);  // where the panel's glass lies inside the window it is drawn into
    const QRegion clips[] = {QRegion(), QRegion(0, 0, 90, 60) + QRegion(40, 20, 300, 400)};
    for (const QSize size : sizes) {
        for (const GlassAppearance& look : looks) {
            for (const bool compositing : {true, false}) {
                const auto picture = GlassPicture::render(size, look, compositing);
                for (const QRegion& clip : clips) {
                    QImage painted = canvas(size + QSize(30, 20));
                    QImage copied = painted;
                    for (QImage* image : {&painted, &copied}) {
                        QPainter painter(image);
                        if (!clip.isEmpty()) painter.setClipRegion(clip);
                        painter.translate(offset);
                        if (image == &painted)
                            paintGlass(painter, size, look, compositing);
                        else
                            picture->draw(painter);
                    }
                    EXPECT_EQ(copied, painted)
                        << describe(size, look, compositing) << (clip.isEmpty() ? "" : " clipped");
                }
            }
        }
    }
}

// Only the corners and small blocks of the edges and the middle are kept: a big fence's picture
// takes no more than a small one's.
TEST(GlassPicture, KeepsAFewKiBWhateverTheSize) {
    for (const bool compositing : {true, false}) {
        for (const GlassAppearance& look :
             {GlassAppearance{blueTint, 18.0, false}, GlassAppearance{graphiteTint, 30.0, true}}) {
            const auto small = GlassPicture::render({260, 190}, look, compositing);
            const auto big = GlassPicture::render({1400, 880}, look, compositing);
            const std::size_t corners =
                std::size_t(2 * look.cornerRadius + 2 + 16) * std::size_t(2 * look.cornerRadius + 2 + 16) * 4;
            EXPECT_LE(small->bytes(), corners) << describe({260, 190}, look, compositing);
            EXPECT_EQ(big->bytes(), small->bytes()) << describe({1400, 880}, look, compositing);
        }
    }
}

// A device that keeps the rectangles it is asked to fill or copy into.
class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    std::vector<QRectF> drawn;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 1;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(RecordingDevice& device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawRects(const QRect* rects, int count) override {
            for (int i = 0; i < count; ++i) device_.drawn.push_back(rects[i]);
        }
        void drawRects(const QRectF* rects, int count) override {
            for (int i = 0; i < count; ++i) device_.drawn.push_back(rects[i]);
        }
        void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
            device_.drawn.push_back(r);
        }
        void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
            device_.drawn.push_back(r);
        }
        void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override {
            device_.drawn.push_back(r);
        }

    private:
        RecordingDevice& device_;
    };
    QSize size_;
    mutable Engine engine_{*this};
};

// Qt's raster engine splits a fill of 96 rows or more among its painting threads and waits for
// them, which costs more than it saves at a fence's size: no single copy may be that tall.
TEST(GlassPicture, DrawsInBandsTooShortForThePaintingThreads) {
    const auto picture = GlassPicture::render({700, 880}, {blueTint, 18.0, false}, true);
    RecordingDevice device({700, 880});
    {
        QPainter painter(&device);
        picture->draw(painter);
    }
    ASSERT_FALSE(device.drawn.empty());
    QRegion covered;
    for (const QRectF& r : device.drawn) {
        EXPECT_LT(r.height(), 96) << r.y() << " " << r.height();
        covered += r.toRect();
    }
    EXPECT_EQ(covered, QRegion(0, 0, 700, 880));  // and still the whole glass
}

TEST(GlassPictureCache, FencesOfOneLookAndSizeShareOnePictureAndTheCacheStaysSmall) {
    GlassPictureCache cache;
    const GlassAppearance blue{blueTint, 18.0, false};
    const auto first = cache.picture({260, 190}, blue, true);
    EXPECT_EQ(cache.picture({260, 190}, blue, true), first);
    EXPECT_NE(cache.picture({260, 190}, {graphiteTint, 18.0, false}, true), first);
    EXPECT_NE(cache.picture({260, 190}, blue, false), first);  // the compositor went away
    EXPECT_NE(cache.picture({261, 190}, blue, true), first);

    // A resize passes through many sizes; only a few pictures stay.
    for (int width = 200; width < 400; ++width) cache.picture({width, 190}, blue, true);
    EXPECT_LE(cache.count(), 16u);
    EXPECT_EQ(cache.picture({399, 190}, blue, true), cache.picture({399, 190}, blue, true));
}

// The layer itself, drawn as Qt draws a window, shows the painted glass of its look and size.
TEST(GlassLayer, ShowsThePaintedGlassOfItsLookAndSize) {
    test::ensureApplication();
    test::FakeWindowSystem windowSystem;
    for (const bool compositing : {true, false}) {
        windowSystem.compositing = compositing;
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(240, 170);
        auto* glass = new GlassLayer(windowSystem, &window);
        glass->setGeometry(0, 0, 240, 170);
        const GlassAppearance look{graphiteTint, 22.0, true};
        glass->setAppearance(look);
        const QImage shown = glass->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

        QImage expected(glass->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        paintGlass(painter, glass->size(), look, compositing);
        painter.end();
        EXPECT_EQ(shown, expected) << compositing;
    }
}

}  // namespace
}  // namespace zandle
