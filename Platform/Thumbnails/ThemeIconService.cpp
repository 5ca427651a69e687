#include "Platform/Thumbnails/ThemeIconService.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <system_error>

#include "Platform/Thumbnails/QtImage.h"

namespace zandle {

namespace {

bool isFolder(const Path& url) {
    std::error_code error;
    return std::filesystem::is_directory(url, error);
}

// Icons are drawn at twice the point size, which is what the fence views ask for on any display.
constexpr double iconScale = 2.0;

}  // namespace

ThemeIconService::ThemeIconService() {
    if (!QIcon::themeName().isEmpty()) return;
    // The freedesktop icon folders, which Qt leaves out when no desktop platform theme is loaded.
    QStringList paths = QIcon::themeSearchPaths();
    const QString home = QDir::homePath();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    QStringList folders = {home + QStringLiteral("/.icons"), dataHome + QStringLiteral("/icons")};
    for (const QString& data :
         qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
             .split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.push_back(data + QStringLiteral("/icons"));
    for (const QString& folder : folders) {
        if (!paths.contains(folder) && QFileInfo(folder).isDir()) paths.push_back(folder);
    }
    QIcon::setThemeSearchPaths(paths);
    for (const QString& directory : paths) {
        if (QFileInfo::exists(directory + QStringLiteral("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

std::vector<QString> ThemeIconService::iconNames(const Path& url) {
    if (isFolder(url)) return {QStringLiteral("folder"), QStringLiteral("inode-directory")};
    const QMimeDatabase database;
    const QString path = QString::fromStdString(url.string());
    std::error_code error;
    const QMimeType type = std::filesystem::exists(url, error)
                               ? database.mimeTypeForFile(path)
                               : database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    std::vector<QString> names;
    if (type.isValid()) {
        names.push_back(type.iconName());
        names.push_back(type.genericIconName());
    }
    names.push_back(QStringLiteral("text-x-generic"));
    names.push_back(QStringLiteral("unknown"));
    return names;
}

QImage ThemeIconService::drawnIcon(bool folder, const QSize& pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = pixels.width();
    const double h = pixels.height();
    const double line = std::max(1.0, w / 48.0);
    painter.setPen(QPen(QColor(90, 90, 90), line));
    if (folder) {
        QPainterPath tab;
        tab.addRoundedRect(QRectF(w * 0.08, h * 0.2, w * 0.38, h * 0.16), line * 2, line * 2);
        painter.setBrush(QColor(200, 160, 70));
        painter.drawPath(tab);
        painter.setBrush(QColor(235, 190, 90));
        painter.drawRoundedRect(QRectF(w * 0.08, h * 0.28, w * 0.84, h * 0.56), line * 3, line * 3);
    } else {
        // A sheet with its top-right corner folded.
        const double left = w * 0.2, right = w * 0.8, top = h * 0.1, bottom = h * 0.9, fold = w * 0.18;
        QPainterPath sheet;
        sheet.moveTo(left, top);
        sheet.lineTo(right - fold, top);
        sheet.lineTo(right, top + fold);
        sheet.lineTo(right, bottom);
        sheet.lineTo(left, bottom);
        sheet.closeSubpath();
        painter.setBrush(QColor(250, 250, 250));
        painter.drawPath(sheet);
        QPainterPath corner;
        corner.moveTo(right - fold, top);
        corner.lineTo(right - fold, top + fold);
        corner.lineTo(right, top + fold);
        painter.setBrush(QColor(215, 215, 215));
        painter.drawPath(corner);
    }
    return image;
}

ImagePtr ThemeIconService::icon(const Path& url, Size size) {
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width * iconScale))),
                       std::max(1, static_cast<int>(std::ceil(size.height * iconScale))));
    QImage image;
    {
        // The theme lookup keeps caches of its own that are not made for several threads.
        const std::lock_guard lock(themeMutex_);
        for (const QString& name : iconNames(url)) {
            const QIcon themed = QIcon::fromTheme(name);
            if (themed.isNull()) continue;
            image = themed.pixmap(pixels).toImage();
            if (!image.isNull()) break;
        }
    }
    if (image.isNull()) {
        image = drawnIcon(isFolder(url), pixels);
    } else if (image.size() != pixels) {
        // The theme may have only a smaller size: centre it on a canvas of the size asked for.
        QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        const QImage fitted = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2,
                          fitted);
        painter.end();
        image = canvas;
    }
    image.setDevicePixelRatio(iconScale);
    return std::make_shared<QtImage>(std::move(image));
}

}  // namespace zandle
