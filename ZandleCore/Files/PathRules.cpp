#include "ZandleCore/Files/PathRules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ZandleCore/Files/BookmarkResolver.h"

namespace zandle::PathRules {

std::string standardized(const Url& url) {
    std::error_code error;
    const Url absolute = url.is_absolute() ? url : std::filesystem::absolute(url, error);
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool isLeftInPlace(const Url& url) {
    std::string extension = BookmarkResolver::pathExtension(Url(standardized(url)).filename().string());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "app") return true;
    static constexpr std::array<std::string_view, 8> prefixes = {
        "/Applications/", "/System/", "/Volumes/", "/usr/", "/opt/", "/media/", "/run/media/", "/mnt/"};
    const std::string path = url.string();
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return path.rfind(p, 0) == 0; });
}

}  // namespace zandle::PathRules
