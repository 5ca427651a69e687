/*
 * Exercises thumbnail and icon loading. FreedesktopThumbnailService looks for a file's thumbnail
 * in the shared cache, named by the MD5 of the file's URI. It accepts a cached thumbnail only
 * while its Thumb:: tags match the file's URI, modification time and size. Otherwise it decodes
 * the file, scales it to the request and writes the result back as a private PNG with plain text
 * tags, renaming a new file over any old one. The helpers make files and cache entries the way
 * another program would and read written PNGs chunk by chunk; main sets up the GUI application the
 * icons need.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QUrl>
#include <map>
#include <set>

#include "Platform/Thumbnails/FreedesktopThumbnailService.h"
#include "Platform/Thumbnails/PngText.h"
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

// Only the centre pixel is sampled, and each channel may differ by less than 30, so colours
// shifted by JPEG encoding or by scaling still match.
bool isMostly(const QImage& image, QColor color) {
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(middle.red() - color.red()) < 30 && std::abs(middle.green() - color.green()) < 30 &&
           std::abs(middle.blue() - color.blue()) < 30;
}

// Returns whole seconds, the unit of the Thumb::MTime tag. The stat result is not checked, so a
// missing file yields 0.
long long mtimeOf(const Path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtime;
}

// What any program computes for a file: the escaped file URI and its md5 name in the cache.
QByteArray uriOf(const Path& file) {
    // toEncoded() percent-escapes characters such as spaces, so the hash is taken over the escaped
    // form of a name like "holiday photo.jpg".
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded();
}
std::string cacheNameOf(const Path& file) {
    // Gives the hex digest followed by .png, the file name that the URI gets in every flavour
    // folder.
    return QCryptographicHash::hash(uriOf(file), QCryptographicHash::Md5).toHex().toStdString() + ".png";
}

QImage readPng(const Path& path) {
    QImageReader reader(QString::fromStdString(path.string()), "png");
    return reader.read();
}

// Keeps only the permission bits, so the result compares directly with values like 0600. Returns 0
// when stat fails.
mode_t modeOf(const Path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Returns 0 when stat fails.
ino_t inodeOf(const Path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_ino;
}

// A folder that cannot be opened sets the error code and yields an empty set rather than throwing.
std::set<std::string> namesIn(const Path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The uncompressed text chunks of a PNG file, and the types of all its chunks.
struct PngChunks {
    std::map<std::string, std::string> texts;
    std::vector<std::string> types;
};
// Walks the chunks that follow the 8-byte signature. Each chunk is a 4-byte big-endian length, a
// 4-byte type, the data and a 4-byte CRC, hence the step of 12 plus the length. The loop stops
// once fewer than 12 bytes remain, and CRCs are not checked here. In a tEXt chunk the keyword ends
// at the first zero byte; if there is none, the whole data becomes the key with an empty text.
PngChunks chunksOf(const Path& path) {
    const std::string bytes = test::readText(path);
    PngChunks chunks;
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::size_t length = (std::size_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        const std::string type = bytes.substr(at + 4, 4);
        chunks.types.push_back(type);
        if (type == "tEXt") {
            const std::string data = bytes.substr(at + 8, length);
            const std::size_t zero = data.find('\0');
            chunks.texts[data.substr(0, zero)] = zero == std::string::npos ? "" : data.substr(zero + 1);
        }
        at += 12 + length;
    }
    return chunks;
}

// Gives `file` the modification time (to the nanosecond) it had when `before` was taken.
void restoreMTime(const Path& file, const struct stat& before) {
    // utimensat takes the access time first and the modification time second. Restoring both to
    // the nanosecond makes the file look untouched to anything that compares times.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The cache lives inside each test's own temporary folder, so the service never writes to the
// user's real cache.
class FreedesktopThumbnailServiceTest : public ::testing::Test {
protected:
    // Writes the thumbnail another program would have made for `file` into the shared cache.
    void writeCachedThumbnail(const Path& file, const char* flavour, QColor color, long long mtime) {
        // Computes the same escaped URI and MD5 file name as uriOf and cacheNameOf.
        const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded();
        const QString name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
        const Path folder = cache / "thumbnails" / flavour;
        std::filesystem::create_directories(folder);
        QImage thumbnail = filled(128, 96, color);
        thumbnail.setText("Thumb::URI", QString::fromUtf8(uri));
        // The caller passes the modification time in, so a test can make an entry stale by giving
        // it one second less than the file's.
        thumbnail.setText("Thumb::MTime", QString::number(mtime));
        ASSERT_TRUE(thumbnail.save(QString::fromStdString((folder / name.toStdString()).string()), "png"));
    }
    Path photo(const std::string& name, int width, int height, QColor color) {
        const Path path = folder / name;
        // The extension picks the format Qt saves in; the save result is not checked.
        filled(width, height, color).save(QString::fromStdString(path.string()));
        return path;
    }

    TempFolder folder;
    Path cache = folder / "cache";
    // Declared after folder and cache, so it is built from a cache path that already exists,
    // because members initialise in declaration order.
    FreedesktopThumbnailService service{cache};
};

TEST_F(FreedesktopThumbnailServiceTest, UsesAThumbnailAnotherProgramMadeWhileTheMtimeMatches) {
    const Path file = photo("holiday photo.jpg", 400, 300, Qt::red);
    writeCachedThumbnail(file, "normal", Qt::blue, mtimeOf(file));

    // A 64 by 64 point request at scale 2 needs 128 pixels, which the normal cache serves. The
    // cached 128x96 image comes back unchanged with device pixel ratio 2.
    const QImage hit = qImageOf(service.thumbnail(file, {64, 64}, 2));
    EXPECT_TRUE(isMostly(hit, Qt::blue)) << "the cached thumbnail should be used";
    EXPECT_EQ(hit.size(), QSize(128, 96));
    EXPECT_EQ(hit.devicePixelRatio(), 2.0);

    // The tag is now one second older than the file, so the service ignores it and decodes the red
    // photo instead.
    writeCachedThumbnail(file, "normal", Qt::blue, mtimeOf(file) - 1);
    const QImage stale = qImageOf(service.thumbnail(file, {64, 64}, 2));
    EXPECT_TRUE(isMostly(stale, Qt::red)) << "a thumbnail of an older version must be ignored";
}

TEST_F(FreedesktopThumbnailServiceTest, ServesFilesQtCannotReadOnlyFromTheCache) {
    const Path file = folder / "report.pdf";
    test::writeText(file, "%PDF-1.4 not really");
    // Qt cannot decode the fake PDF and no cache entry exists yet, so the result is null. Once a
    // large entry with a matching time exists, that entry is served. Missing files and folders
    // give null.
    EXPECT_EQ(service.thumbnail(file, {64, 64}, 2), nullptr);
    writeCachedThumbnail(file, "large", Qt::green, mtimeOf(file));
    EXPECT_TRUE(isMostly(qImageOf(service.thumbnail(file, {64, 64}, 2)), Qt::green));
    EXPECT_EQ(service.thumbnail(folder / "missing.jpg", {64, 64}, 2), nullptr);
    EXPECT_EQ(service.thumbnail(folder.path(), {64, 64}, 2), nullptr);
}

TEST_F(FreedesktopThumbnailServiceTest, DecodesImagesScaledToFitTheRequest) {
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
    // Worked example: 4000x3000 fitted into 64 points at scale 2, which is 128 pixels, keeps 4:3
    // and gives 128x96 pixels, or 64x48 points. A 40x30 picture stays 40x30 pixels, which at scale
    // 2 is 20x15 points.
    int number = 0;
    for (const auto& c : cases) {
        const Path file = photo("big" + std::to_string(++number) + ".jpg", c.width, c.height, Qt::red);
        const ImagePtr image = service.thumbnail(file, c.request, c.scale);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(qImageOf(image).size(), c.pixels) << c.width << "x" << c.height;
        EXPECT_EQ(image->size(), c.points);
        EXPECT_TRUE(isMostly(qImageOf(image), Qt::red));
    }
}

TEST_F(FreedesktopThumbnailServiceTest, LooksInTheSmallestLargeEnoughCacheFirst) {
    const std::string uri = "file:///home/a/b.png";
    const std::string key =
        "3a677a44f729dac838fa4392e4cdb002.png";  // md5 of the URI, as any program computes it
    auto names = [&](int pixels) {
        std::vector<std::string> result;
        // Every candidate shares the same file name and differs only in its flavour folder.
        for (const Path& path : service.cacheCandidates(uri, pixels)) {
            EXPECT_EQ(path.filename(), key);
            result.push_back(path.parent_path().filename().string());
        }
        return result;
    };
    using Names = std::vector<std::string>;
    // Up to 128 pixels the search starts at normal, and at 129 it starts at large. A request
    // larger than every flavour still tries the largest one, xx-large.
    EXPECT_EQ(names(64), (Names{"normal", "large", "x-large", "xx-large"}));
    EXPECT_EQ(names(128), (Names{"normal", "large", "x-large", "xx-large"}));
    EXPECT_EQ(names(129), (Names{"large", "x-large", "xx-large"}));
    EXPECT_EQ(names(4000), (Names{"xx-large"}));
}

TEST_F(FreedesktopThumbnailServiceTest, CachedTagsMustNameTheFileItsModificationTimeAndAnySize) {
    const std::string uri = "file:///a.jpg";
    const std::optional<std::string> none;
    const struct {
        std::optional<std::string> thumbUri, thumbMTime, thumbSize;
        bool fresh;
    } cases[] = {
        {uri, "1700000000", none, true},
        {none, "1700000000", none, true},
        {uri, "1699999999", none, false},
        {uri, none, none, false},
        {"file:///b.jpg", "1700000000", none, false},
        {uri, "1700000000.5", none, false},
        {uri, "1700000000", "5120", true},
        {uri, "1700000000", "5121", false},
        {uri, "1699999999", "5120", false},
    };
    // A missing Thumb::URI is tolerated. A missing or fractional Thumb::MTime makes the entry
    // stale. Thumb::Size is compared only when the tag is present.
    for (const auto& c : cases)
        EXPECT_EQ(FreedesktopThumbnailService::isFresh(c.thumbUri, c.thumbMTime, c.thumbSize, uri, 1700000000,
                                                       5120),
                  c.fresh)
            << c.thumbUri.value_or("-") << " " << c.thumbMTime.value_or("-") << " "
            << c.thumbSize.value_or("-");
}

TEST_F(FreedesktopThumbnailServiceTest, WritesWhatItDecodesIntoTheSharedCache) {
    const struct {
        const char* name;
        Size request;
        double scale;
        const char* flavour;
        QSize written;
        QSize returned;
    } cases[] = {
        {"a.jpg", {64, 64}, 2, "normal", {128, 96}, {128, 96}},
        {"b.jpg", {48, 48}, 2, "normal", {128, 96}, {96, 72}},  // written at the cache's size
        {"c.jpg", {100, 100}, 2, "large", {256, 192}, {200, 150}},
        {"d d.png", {128, 128}, 2, "large", {256, 192}, {256, 192}},
    };
    // The photos are 800x600. The written size follows the flavour: 128x96 for normal and 256x192
    // for large. The returned size follows the request: 48 points at scale 2 is 96 pixels, giving
    // 96x72, and 100 points needs 200 pixels, which falls into large and returns 200x150.
    for (const auto& c : cases) {
        const Path file = photo(c.name, 800, 600, Qt::red);
        const QImage returned = qImageOf(service.thumbnail(file, c.request, c.scale));
        EXPECT_EQ(returned.size(), c.returned) << c.name;

        const Path written = cache / "thumbnails" / c.flavour / cacheNameOf(file);
        const QImage thumbnail = readPng(written);
        ASSERT_FALSE(thumbnail.isNull()) << written;
        EXPECT_EQ(thumbnail.size(), c.written) << c.name;
        EXPECT_TRUE(isMostly(thumbnail, Qt::red));
        EXPECT_EQ(thumbnail.text("Thumb::URI").toUtf8(), uriOf(file));
        EXPECT_EQ(thumbnail.text("Thumb::MTime").toLongLong(), mtimeOf(file));
        EXPECT_EQ(thumbnail.text("Thumb::Size").toLongLong(),
                  static_cast<long long>(std::filesystem::file_size(file)));
        EXPECT_EQ(modeOf(written), 0600u) << "thumbnails show file contents: private";
    }
    // Every folder the service created, the cache root included, must be private to the user.
    for (const Path& made :
         {cache, cache / "thumbnails", cache / "thumbnails" / "normal", cache / "thumbnails" / "large"})
        EXPECT_EQ(modeOf(made), 0700u) << made;
    // Two photos landed in each flavour, so exactly two names means no temporary file was left.
    EXPECT_EQ(namesIn(cache / "thumbnails" / "normal").size(), 2u) << "nothing but the thumbnails";
    EXPECT_EQ(namesIn(cache / "thumbnails" / "large").size(), 2u);
}

TEST_F(FreedesktopThumbnailServiceTest, WritesItsTagsAsPlainTextChunksThatEveryReaderFinds) {
    // A long path (its URI is far beyond the length Qt would compress) to a PNG that carries tags
    // of its own, as a thumbnail copied out of a cache does.
    const Path deep = folder / "a folder with a rather long name" / "and another one inside it";
    std::filesystem::create_directories(deep);
    const Path file = deep / "copied thumbnail.png";
    QImage source = filled(300, 200, Qt::red);
    source.setText("Thumb::URI", "file:///somewhere/else.jpg");
    source.setText("Thumb::MTime", "1");
    source.setText("Comment",
                   "a long comment that Qt would write out compressed, well beyond forty characters");
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "png"));

    // The 300x200 source fitted into 128 pixels gives 128x85, the size that readBack has below.
    ASSERT_NE(service.thumbnail(file, {64, 64}, 2), nullptr);
    const Path written = cache / "thumbnails" / "normal" / cacheNameOf(file);
    const PngChunks chunks = chunksOf(written);
    // The source's own tags are dropped; the service writes exactly these three Thumb:: tags plus
    // Software.
    const std::map<std::string, std::string> expected = {
        {"Thumb::URI", uriOf(file).toStdString()},
        {"Thumb::MTime", std::to_string(mtimeOf(file))},
        {"Thumb::Size", std::to_string(std::filesystem::file_size(file))},
        {"Software", "Zandle"}};
    EXPECT_EQ(chunks.texts, expected) << "our tags, uncompressed, and none of the source's";
    EXPECT_EQ(std::count(chunks.types.begin(), chunks.types.end(), "zTXt"), 0);
    EXPECT_EQ(std::count(chunks.types.begin(), chunks.types.end(), "iTXt"), 0);
    ASSERT_FALSE(chunks.types.empty());
    EXPECT_EQ(chunks.types.front(), "IHDR");
    EXPECT_EQ(chunks.types.back(), "IEND");
    // Qt drops text chunks whose checksum is wrong: reading the tags back checks ours.
    const QImage readBack = readPng(written);
    EXPECT_EQ(readBack.text("Thumb::URI").toStdString(), expected.at("Thumb::URI"));
    EXPECT_EQ(readBack.text("Thumb::Size").toStdString(), expected.at("Thumb::Size"));
    EXPECT_EQ(readBack.size(), QSize(128, 85));
}

// Runs gio as an outside GLib client, with XDG_CACHE_HOME pointed at the test cache, and waits up
// to 30 seconds for it.
TEST_F(FreedesktopThumbnailServiceTest, AGLibProgramTakesTheWrittenThumbnailAsValid) {
    const Path file = photo("a photo for the file manager.jpg", 800, 600, Qt::red);
    ASSERT_NE(service.thumbnail(file, {64, 64}, 2), nullptr);

    // GLib's file information checks Thumb::URI, Thumb::MTime and Thumb::Size itself.
    QProcess gio;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CACHE_HOME", QString::fromStdString(cache.string()));
    gio.setProcessEnvironment(environment);
    gio.start("gio", {"info", "-a", "thumbnail::*", QString::fromStdString(file.string())});
    ASSERT_TRUE(gio.waitForFinished(30000)) << "gio (libglib2.0-bin) must be installed";
    const std::string out = gio.readAllStandardOutput().toStdString();
    const std::string path = (cache / "thumbnails" / "normal" / cacheNameOf(file)).string();
    EXPECT_NE(out.find("thumbnail::path: " + path), std::string::npos) << out;
    EXPECT_NE(out.find("thumbnail::is-valid: TRUE"), std::string::npos) << out;
}

TEST(PngText, RefusesWhatIsNotAPng) {
    // Input without a PNG signature, empty input included, gives an empty result.
    EXPECT_TRUE(withTextChunks("GIF89a not a png at all, not at all", {{"a", "b"}}).isEmpty());
    EXPECT_TRUE(withTextChunks("", {{"a", "b"}}).isEmpty());
    // The checksum PNG and zlib share, on its standard check value.
    EXPECT_EQ(pngCrc32("123456789"), 0xCBF43926u);
}

TEST_F(FreedesktopThumbnailServiceTest, ASecondServiceTakesTheThumbnailFromTheCacheWithoutDecoding) {
    const Path file = photo("holiday.jpg", 1600, 1200, Qt::red);
    ASSERT_TRUE(isMostly(qImageOf(service.thumbnail(file, {64, 64}, 2)), Qt::red));

    // The photo's bytes become undecodable, with its size and modification time unchanged.
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // The junk has the same byte count, and with the time restored, the size and modification time
    // both still match the tags written earlier.
    test::writeText(file, std::string(static_cast<std::size_t>(before.st_size), 'x'));
    restoreMTime(file, before);
    TempFolder otherCache;
    // A service with an empty cache has to decode the junk, so it returns null.
    EXPECT_EQ(FreedesktopThumbnailService(otherCache.path()).thumbnail(file, {64, 64}, 2), nullptr)
        << "the file itself can no longer be decoded";

    FreedesktopThumbnailService nextStart(cache);
    const ImagePtr image = nextStart.thumbnail(file, {64, 64}, 2);
    ASSERT_NE(image, nullptr) << "the thumbnail written the first time is used";
    EXPECT_TRUE(isMostly(qImageOf(image), Qt::red));
    EXPECT_EQ(qImageOf(image).size(), QSize(128, 96));
}

// The two PNGs differ in size, as the assertion checks, so with the time restored only Thumb::Size
// tells the new file from the old one. 300x400 fitted into 128 pixels gives 96x128.
TEST_F(FreedesktopThumbnailServiceTest, TellsAFileRewrittenInTheSameSecondByItsSize) {
    const Path file = photo("edited.png", 400, 300, Qt::red);
    ASSERT_TRUE(isMostly(qImageOf(service.thumbnail(file, {64, 64}, 2)), Qt::red));
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    photo("edited.png", 300, 400, Qt::green);
    restoreMTime(file, before);
    ASSERT_NE(std::filesystem::file_size(file), static_cast<std::uintmax_t>(before.st_size));

    const QImage image = qImageOf(service.thumbnail(file, {64, 64}, 2));
    EXPECT_TRUE(isMostly(image, Qt::green)) << "the old picture must not stand for the new file";
    EXPECT_EQ(image.size(), QSize(96, 128));
}

TEST_F(FreedesktopThumbnailServiceTest, ReplacesAThumbnailWithoutEverShowingAPartialFile) {
    const Path file = photo("scan.png", 400, 300, Qt::red);
    writeCachedThumbnail(file, "normal", Qt::blue, mtimeOf(file) - 1);  // stale
    const Path target = cache / "thumbnails" / "normal" / cacheNameOf(file);
    const Path held = cache / "held-open";  // stands for a reader that has the old file open
    // A second name for the same inode keeps the old file's contents readable after the target is
    // replaced.
    std::filesystem::create_hard_link(target, held);

    EXPECT_TRUE(isMostly(qImageOf(service.thumbnail(file, {64, 64}, 2)), Qt::red));
    EXPECT_NE(inodeOf(target), inodeOf(held)) << "a new file is renamed over the old one";
    const QImage old = readPng(held);
    EXPECT_TRUE(isMostly(old, Qt::blue)) << "the old file was not rewritten in place";
    EXPECT_EQ(old.size(), QSize(128, 96));
    EXPECT_TRUE(isMostly(readPng(target), Qt::red));
    EXPECT_EQ(namesIn(target.parent_path()), std::set<std::string>{cacheNameOf(file)}) << "no temporary left";
}

TEST_F(FreedesktopThumbnailServiceTest, AFailedWriteLeavesNothingBehind) {
    const Path file = photo("blocked.png", 400, 300, Qt::red);
    const Path target = cache / "thumbnails" / "normal" / cacheNameOf(file);
    std::filesystem::create_directories(target);  // the rename cannot replace a folder

    // The decoded picture is still returned even though the cache write fails.
    EXPECT_TRUE(isMostly(qImageOf(service.thumbnail(file, {64, 64}, 2)), Qt::red))
        << "the picture all the same";
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(namesIn(target.parent_path()), std::set<std::string>{cacheNameOf(file)}) << "no temporary left";
}

TEST_F(FreedesktopThumbnailServiceTest, NeverThumbnailsFilesInsideTheCache) {
    const Path normal = cache / "thumbnails" / "normal";
    std::filesystem::create_directories(normal);
    ASSERT_TRUE(filled(300, 300, Qt::red).save(QString::fromStdString((normal / "picture.png").string())));
    std::filesystem::create_directory_symlink(cache / "thumbnails", folder / "link");

    // The same cached picture is reached directly, through a symlink and through a dot segment.
    // Each path is decoded but never written back: normal keeps only the picture, and large is
    // never created even for the 256-pixel request.
    for (const Path& path : {normal / "picture.png", folder / "link" / "normal" / "picture.png",
                            cache / "thumbnails" / "." / "normal" / "picture.png"}) {
        for (const Size request : {Size{64, 64}, Size{128, 128}}) {
            EXPECT_NE(service.thumbnail(path, request, 2), nullptr) << path;
            EXPECT_EQ(namesIn(normal), std::set<std::string>{"picture.png"}) << path;
            EXPECT_FALSE(std::filesystem::exists(cache / "thumbnails" / "large")) << path;
        }
    }
}

TEST_F(FreedesktopThumbnailServiceTest, CacheLivesInTheUsersCacheFolder) {
    const std::string home = qEnvironmentVariable("HOME").toStdString();
    // Saves XDG_CACHE_HOME so it can be restored after the cases; EXPECT failures do not end the
    // test early, so the restore always runs.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const struct {
        const char* configured;  // nullptr: not set
        Path expected;
    } cases[] = {
        {"/srv/cache", "/srv/cache"},
        {"relative/cache", Path(home) / ".cache"},  // only absolute paths count
        {"", Path(home) / ".cache"},
        {nullptr, Path(home) / ".cache"},
    };
    for (const auto& c : cases) {
        if (c.configured)
            qputenv("XDG_CACHE_HOME", c.configured);
        else
            qunsetenv("XDG_CACHE_HOME");
        EXPECT_EQ(FreedesktopThumbnailService::defaultCacheHome(), c.expected)
            << (c.configured ? c.configured : "unset");
    }
    if (wasSet)
        qputenv("XDG_CACHE_HOME", saved);
    else
        qunsetenv("XDG_CACHE_HOME");
}

TEST(ThemeIconService, GivesAnIconOfTheAskedSizeForEveryPath) {
    TempFolder folder;
    test::writeText(folder / "notes.txt", "hello");
    ThemeIconService icons;
    // Covers a folder, an existing file and a missing file; each must give a 48 by 48 icon whose
    // centre is not fully transparent.
    for (const Path& path : {folder.path(), folder / "notes.txt", folder / "missing.xyz"}) {
        const ImagePtr icon = icons.icon(path, {48, 48});
        EXPECT_EQ(icon->size(), (Size{48, 48})) << path;
        const QImage image = qImageOf(icon);
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0) << path << " is empty";
    }
    EXPECT_EQ(ThemeIconService::iconNames(folder.path()).front(), "folder");
    EXPECT_EQ(ThemeIconService::iconNames(folder / "notes.txt").front(), "text-plain");
    // The missing file still gets a type name from its extension alone.
    EXPECT_EQ(ThemeIconService::iconNames(folder / "gone.png").front(), "image-png");
}

TEST(ThemeIconService, DrawsAnIconWithoutATheme) {
    // The icon is drawn for both the folder and the file kind. At 96 by 96, a corner pixel stays
    // transparent and a pixel in the lower middle is fully opaque.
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
    // The application is created before InitGoogleTest; QGuiApplication removes the Qt arguments
    // it recognises, so the test framework sees only the remaining ones.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
