#include "ZandleCore/Files/PathRules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ZandleCore/Files/BookmarkResolver.h"

namespace zandle::PathRules {

std::string standardized(const Path& url) {
    std::error_code error;
    const Path absolute = url.is_absolute() ? url : std::filesystem::absolute(url, error);
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool isLeftInPlace(const Path& url) {
    std::string extension = BookmarkResolver::pathExtension(Path(standardized(url)).filename().string());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "app") return true;
    static constexpr std::array<std::string_view, 8> prefixes = {
        "/Applications/", "/System/", "/Volumes/", "/usr/", "/opt/", "/media/", "/run/media/", "/mnt/"};
    const std::string path = url.string();
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return path.starts_with(p); });
}

}  // namespace zandle::PathRules
