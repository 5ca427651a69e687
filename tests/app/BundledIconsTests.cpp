#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "Zandle/Widgets/BundledIcons.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

QStringList appIconFiles() {
    QStringList files;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files << QStringLiteral(":/icons/zandle-%1.png").arg(size);
    return files;
}

bool imageFormatPluginLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/imageformats/") != std::string::npos) return true;
    return false;
}

// Reading the bundled pictures must not load the image format plugins (and the libraries behind
// them): a program that shows only its own icons never needs one. This runs first, before any
// other test of this program has read an image through Qt's generic path.
TEST(BundledIcons, ReadingThemLoadsNoImageFormatPlugin) {
    test::ensureApplication();
    ASSERT_FALSE(imageFormatPluginLoaded()) << "a plugin was loaded before the test began";
    const QIcon icon = bundledIcon(appIconFiles());
    EXPECT_FALSE(icon.pixmap(22, 22).isNull());
    EXPECT_FALSE(icon.pixmap(256, 256).isNull());
    EXPECT_FALSE(readBundledPng(QStringLiteral(":/icons/zandle-32.png")).isNull());
    EXPECT_FALSE(imageFormatPluginLoaded());
}

// The icon shows what an icon built with QIcon::addFile from the same files shows, for every
// size asked (exact, between two pictures, below the smallest, above the largest) and mode.
TEST(BundledIcons, ShowTheSamePixelsAsQtsOwnIconOfTheFiles) {
    test::ensureApplication();
    QIcon reference;
    for (const QString& file : appIconFiles()) {
        const int size = QFileInfo(file).baseName().section(u'-', 1).toInt();
        reference.addFile(file, QSize(size, size));
    }
    const QIcon icon = bundledIcon(appIconFiles());
    EXPECT_EQ(icon.availableSizes(), reference.availableSizes());
    EXPECT_TRUE(icon.availableSizes(QIcon::Disabled).isEmpty());
    EXPECT_FALSE(icon.isNull());
    for (const QSize& asked :
         {QSize(8, 8), QSize(16, 16), QSize(20, 20), QSize(22, 22), QSize(30, 30), QSize(64, 64),
          QSize(100, 100), QSize(256, 256), QSize(300, 300), QSize(40, 24)}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            SCOPED_TRACE(testing::Message() << asked.width() << "x" << asked.height() << " mode " << mode);
            EXPECT_EQ(icon.actualSize(asked, mode), reference.actualSize(asked, mode));
            const QImage got = icon.pixmap(asked, mode).toImage();
            const QImage want = reference.pixmap(asked, mode).toImage();
            EXPECT_EQ(got.size(), want.size());
            EXPECT_TRUE(got.convertToFormat(QImage::Format_ARGB32) ==
                        want.convertToFormat(QImage::Format_ARGB32));
        }
        // Painting into a rectangle, as menus and labels draw icons.
        QImage painted(asked, QImage::Format_ARGB32_Premultiplied), wanted = painted;
        painted.fill(Qt::transparent);
        wanted.fill(Qt::transparent);
        {
            QPainter p(&painted);
            icon.paint(&p, QRect(QPoint(), asked));
            QPainter q(&wanted);
            reference.paint(&q, QRect(QPoint(), asked));
        }
        EXPECT_TRUE(painted == wanted) << asked.width() << "x" << asked.height();
    }
}

// The pictures are read when the icon is first shown, not when it is made: a file replaced in
// between is the one shown. Unreadable files leave no entry.
TEST(BundledIcons, ReadThePicturesOnFirstUse) {
    test::ensureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path, "png"));
    const QIcon icon = bundledIcon({path, dir.filePath(QStringLiteral("missing.png"))});
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(24, 24)});

    QImage blue(24, 24, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(path, "png"));
    EXPECT_EQ(icon.pixmap(24, 24).toImage().pixel(5, 5), QColor(Qt::blue).rgba());
    // Read once: a later change of the file does not reach an icon already shown.
    ASSERT_TRUE(red.save(path, "png"));
    EXPECT_EQ(icon.pixmap(24, 24).toImage().pixel(5, 5), QColor(Qt::blue).rgba());

    EXPECT_TRUE(bundledIcon({dir.filePath(QStringLiteral("missing.png"))}).isNull());
    EXPECT_TRUE(readBundledPng(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

}  // namespace
}  // namespace zandle
