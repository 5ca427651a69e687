#include "Platform/Thumbnails/PngText.h"

#include <array>

namespace zandle {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr int signatureSize = 8;
constexpr int headerChunkSize = 4 + 4 + 13 + 4;  // length, "IHDR", its 13 bytes, CRC

std::array<quint32, 256> makeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void appendBigEndian(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

quint32 pngCrc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = makeCrcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes) c = table[(c ^ static_cast<quint8>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray withTextChunks(const QByteArray& png,
                          const std::vector<std::pair<std::string, std::string>>& texts) {
    if (png.size() < signatureSize + headerChunkSize ||
        !png.startsWith(QByteArray(signature, signatureSize)) || png.mid(signatureSize + 4, 4) != "IHDR")
        return {};
    QByteArray out = png.left(signatureSize + headerChunkSize);
    for (const auto& [key, value] : texts) {
        QByteArray chunk = "tEXt";
        chunk.append(key.data(), static_cast<qsizetype>(key.size()));
        chunk.append('\0');
        chunk.append(value.data(), static_cast<qsizetype>(value.size()));
        appendBigEndian(out, static_cast<quint32>(chunk.size() - 4));
        out.append(chunk);
        appendBigEndian(out, pngCrc32(chunk));
    }
    out.append(png.mid(signatureSize + headerChunkSize));
    return out;
}

}  // namespace zandle
