#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QByteArray>

namespace zandle {

// Adds uncompressed tEXt chunks right after the header of an encoded PNG. Readers of the shared
// thumbnail cache look for their tags in tEXt chunks only, while Qt's writer compresses longer texts
// into zTXt. Gives an empty array when `png` does not start with a PNG header.
QByteArray withTextChunks(const QByteArray& png,
                          const std::vector<std::pair<std::string, std::string>>& texts);

// The CRC-32 that PNG chunks carry (ISO 3309, as in zlib).
quint32 pngCrc32(const QByteArray& bytes);

}  // namespace zandle
