#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>

#include "Platform/Thumbnails/FreedesktopThumbnailService.h"
#include "Platform/Thumbnails/QtImage.h"
#include "Platform/Thumbnails/ThemeIconService.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

using test::TempFolder;

QImage filled(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

bool isMostly(const QImage& image, QColor color) {
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(middle.red() - color.red()) < 30 && std::abs(middle.green() - color.green()) < 30 &&
           std::abs(middle.blue() - color.blue()) < 30;
}

long long mtimeOf(const Url& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtime;
}

class FreedesktopThumbnails : public ::testing::Test {
protected:
    // Writes the thumbnail another program would have made for `file` into the shared cache.
    void writeCachedThumbnail(const Url& file, const char* flavour, QColor color, long long mtime) {
        const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded();
        const QString name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
        const Url folder = cache / "thumbnails" / flavour;
        std::filesystem::create_directories(folder);
        QImage thumbnail = filled(128, 96, color);
        thumbnail.setText("Thumb::URI", QString::fromUtf8(uri));
        thumbnail.setText("Thumb::MTime", QString::number(mtime));
        ASSERT_TRUE(thumbnail.save(QString::fromStdString((folder / name.toStdString()).string()), "png"));
    }
    Url photo(const std::string& name, int width, int height, QColor color) {
        const Url path = folder / name;
        filled(width, height, color).save(QString::fromStdString(path.string()));
        return path;
    }

    TempFolder folder;
    Url cache = folder / "cache";
    FreedesktopThumbnailService service{cache};
};

TEST_F(FreedesktopThumbnails, UsesAThumbnailAnotherProgramMadeWhileTheMtimeMatches) {
    const Url file = photo("holiday photo.jpg", 400, 300, Qt::red);
    writeCachedThumbnail(file, "normal", Qt::blue, mtimeOf(file));

    const QImage hit = qImageOf(service.thumbnail(file, {64, 64}, 2));
    EXPECT_TRUE(isMostly(hit, Qt::blue)) << "the cached thumbnail should be used";
    EXPECT_EQ(hit.size(), QSize(128, 96));
    EXPECT_EQ(hit.devicePixelRatio(), 2.0);

    writeCachedThumbnail(file, "normal", Qt::blue, mtimeOf(file) - 1);
    const QImage stale = qImageOf(service.thumbnail(file, {64, 64}, 2));
    EXPECT_TRUE(isMostly(stale, Qt::red)) << "a thumbnail of an older version must be ignored";
}

TEST_F(FreedesktopThumbnails, ServesFilesQtCannotReadOnlyFromTheCache) {
    const Url file = folder / "report.pdf";
    test::writeText(file, "%PDF-1.4 not really");
    EXPECT_EQ(service.thumbnail(file, {64, 64}, 2), nullptr);
    writeCachedThumbnail(file, "large", Qt::green, mtimeOf(file));
    EXPECT_TRUE(isMostly(qImageOf(service.thumbnail(file, {64, 64}, 2)), Qt::green));
    EXPECT_EQ(service.thumbnail(folder / "missing.jpg", {64, 64}, 2), nullptr);
    EXPECT_EQ(service.thumbnail(folder.path(), {64, 64}, 2), nullptr);
}

TEST_F(FreedesktopThumbnails, DecodesImagesScaledToFitTheRequest) {
    const struct {
        int width, height;
        Size request;
        double scale;
        QSize pixels;
        Size points;
    } cases[] = {
        {4000, 3000, {64, 64}, 2, {128, 96}, {64, 48}},
        {3000, 4000, {64, 64}, 1, {48, 64}, {48, 64}},
        {40, 30, {64, 64}, 2, {40, 30}, {20, 15}},  // small pictures are not enlarged
    };
    for (const auto& c : cases) {
        const Url file = photo("big.jpg", c.width, c.height, Qt::red);
        const ImagePtr image = service.thumbnail(file, c.request, c.scale);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(qImageOf(image).size(), c.pixels) << c.width << "x" << c.height;
        EXPECT_EQ(image->size(), c.points);
        EXPECT_TRUE(isMostly(qImageOf(image), Qt::red));
    }
}

TEST_F(FreedesktopThumbnails, LooksInTheSmallestLargeEnoughCacheFirst) {
    const std::string uri = "file:///home/a/b.png";
    const std::string key =
        "3a677a44f729dac838fa4392e4cdb002.png";  // md5 of the URI, as any program computes it
    auto names = [&](int pixels) {
        std::vector<std::string> result;
        for (const Url& path : service.cacheCandidates(uri, pixels)) {
            EXPECT_EQ(path.filename(), key);
            result.push_back(path.parent_path().filename().string());
        }
        return result;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(64), (Names{"normal", "large", "x-large", "xx-large"}));
    EXPECT_EQ(names(128), (Names{"normal", "large", "x-large", "xx-large"}));
    EXPECT_EQ(names(129), (Names{"large", "x-large", "xx-large"}));
    EXPECT_EQ(names(4000), (Names{"xx-large"}));
}

TEST(FreedesktopThumbnailTags, MustNameTheFileAndItsModificationTime) {
    const std::string uri = "file:///a.jpg";
    const struct {
        std::optional<std::string> thumbUri, thumbMTime;
        bool fresh;
    } cases[] = {
        {uri, "1700000000", true},  {std::nullopt, "1700000000", true},     {uri, "1699999999", false},
        {uri, std::nullopt, false}, {"file:///b.jpg", "1700000000", false}, {uri, "1700000000.5", false}};
    for (const auto& c : cases)
        EXPECT_EQ(FreedesktopThumbnailService::isFresh(c.thumbUri, c.thumbMTime, uri, 1700000000), c.fresh)
            << c.thumbUri.value_or("-") << " " << c.thumbMTime.value_or("-");
}

TEST(ThemeIconService, GivesAnIconOfTheAskedSizeForEveryPath) {
    TempFolder folder;
    test::writeText(folder / "notes.txt", "hello");
    ThemeIconService icons;
    for (const Url& path : {folder.path(), folder / "notes.txt", folder / "missing.xyz"}) {
        const ImagePtr icon = icons.icon(path, {48, 48});
        EXPECT_EQ(icon->size(), (Size{48, 48})) << path;
        const QImage image = qImageOf(icon);
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0) << path << " is empty";
    }
    EXPECT_EQ(ThemeIconService::iconNames(folder.path()).front(), "folder");
    EXPECT_EQ(ThemeIconService::iconNames(folder / "notes.txt").front(), "text-plain");
    EXPECT_EQ(ThemeIconService::iconNames(folder / "gone.png").front(), "image-png");
}

TEST(ThemeIconService, DrawsAnIconWithoutATheme) {
    for (const bool folder : {true, false}) {
        const QImage image = ThemeIconService::drawnIcon(folder, {96, 96});
        EXPECT_EQ(image.size(), QSize(96, 96));
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the corner stays transparent";
        EXPECT_EQ(qAlpha(image.pixel(48, 60)), 255) << "the body is drawn";
    }
}

}  // namespace
}  // namespace zandle

int main(int argc, char** argv) {
    // The icon theme needs a GUI application; the test needs no display (test listing runs without one).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
