#include "ZandleCore/Files/FileUrl.h"

#include "ZandleCore/Runtime/HexDigit.h"

#include <cstring>

namespace zandle {

namespace {

bool startsWithCaseless(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

bool isKeptInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("-._~!$&'()*+,/:=@", c) != nullptr;
}

}  // namespace

std::optional<Path> pathFromFileUrl(std::string_view url) {
    if (!startsWithCaseless(url, "file://")) return std::nullopt;
    std::string_view rest = url.substr(7);
    if (startsWithCaseless(rest, "localhost/")) rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return std::nullopt;  // a remote host or nothing
    // A query or fragment has no place in a file URL.
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;

    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        if (i + 2 >= rest.size()) return std::nullopt;
        const int high = hexDigitValue(rest[i + 1]);
        const int low = hexDigitValue(rest[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0') return std::nullopt;
        path.push_back(decoded);
        i += 2;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return Path(path);
}

std::string fileUrlFromPath(const Path& path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path.string()) {
        if (isKeptInPath(c)) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(digits[c >> 4]);
            url.push_back(digits[c & 0xF]);
        }
    }
    return url;
}

}  // namespace zandle
