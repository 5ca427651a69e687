#pragma once

#include <QIcon>
#include <QImage>
#include <QStringList>

namespace zandle {

// A PNG picture compiled into the program (or any PNG file), read by Qt's own PNG reader
// without first asking every image format plugin whether it reads PNG: that question loads
// each plugin and the libraries behind it, more than a MiB of code no start-up needs.
// Null when the file is missing or not a PNG.
QImage readBundledPng(const QString& path);

// An icon of PNG files, one picture per file, chosen and scaled per request as an icon built
// with QIcon::addFile would be (the smallest picture at least as large as asked, else the
// largest). The pictures are read on the icon's first use, not when it is made, so an icon
// that is never shown costs no decoded pixels.
QIcon bundledIcon(const QStringList& paths);

}  // namespace zandle
