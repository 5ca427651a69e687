#include "ZandleCore/Files/LauncherName.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace zandle {
namespace {

std::string unescapeDesktopValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        switch (value[++i]) {
            case 's':
                out.push_back(' ');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case '\\':
                out.push_back('\\');
                break;
            default:
                out.push_back('\\');
                out.push_back(value[i]);
                break;
        }
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The message locale's lookup keys, most specific first (the freedesktop rules for desktop entries).
std::vector<std::string> localeKeys() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
        value = nullptr;
    }
    if (!value) return {};
    std::string locale = value;
    std::string modifier;
    if (auto at = locale.find('@'); at != std::string::npos) {
        modifier = locale.substr(at);
        locale.erase(at);
    }
    if (auto dot = locale.find('.'); dot != std::string::npos) locale.erase(dot);
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string lang = locale;
    std::string country;
    if (auto underscore = locale.find('_'); underscore != std::string::npos) {
        lang = locale.substr(0, underscore);
        country = locale.substr(underscore);
    }
    std::vector<std::string> keys;
    if (!country.empty() && !modifier.empty()) keys.push_back(lang + country + modifier);
    if (!country.empty()) keys.push_back(lang + country);
    if (!modifier.empty()) keys.push_back(lang + modifier);
    keys.push_back(lang);
    return keys;
}

// The first `size` bytes of a file (its size when looked at; at most a MiB), without a stream's
// set-up and without a read more to see the end. Non-blocking, so that a FIFO put in a
// launcher's place is never waited on.
bool readHead(const char* path, std::size_t size, std::string& out) {
    constexpr std::size_t limit = 1 << 20;
    const std::size_t wanted = std::min(limit, size);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    out.resize(wanted);
    std::size_t used = 0;
    bool failed = false;
    while (used < wanted) {
        const ssize_t n = ::read(fd, out.data() + used, wanted - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(used);
    // A line cut at the limit is left out rather than read in part.
    if (used == limit)
        if (const auto end = out.rfind('\n'); end != std::string::npos) out.resize(end + 1);
    return !failed;
}

std::optional<std::string> desktopEntryName(const char* path, std::size_t size) {
    std::string text;
    if (!readHead(path, size, text)) return std::nullopt;
    // The first occurrence of each key counts; the most specific locale key with a value wins,
    // then the plain Name.
    const std::vector<std::string> keys = localeKeys();
    const std::size_t plainRank = keys.size();
    std::vector<bool> seen(plainRank + 1, false);
    std::size_t bestRank = plainRank + 1;
    std::string best;
    bool inEntry = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (inEntry) break;
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.rfind("Name", 0) != 0) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        std::size_t rank = plainRank + 1;
        if (key == "Name") {
            rank = plainRank;
        } else if (key.size() > 6 && key.substr(0, 5) == "Name[" && key.back() == ']') {
            const std::string_view locale = key.substr(5, key.size() - 6);
            rank = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), locale) - keys.begin());
        }
        if (rank > plainRank || seen[rank]) continue;
        seen[rank] = true;
        if (rank >= bestRank) continue;
        std::string value = unescapeDesktopValue(trimmed(line.substr(equals + 1)));
        if (value.empty()) continue;
        bestRank = rank;
        best = std::move(value);
    }
    if (bestRank > plainRank) return std::nullopt;
    return best;
}

}  // namespace

std::optional<std::string> launcherName(const char* path, std::size_t size) {
    return desktopEntryName(path, size);
}

}  // namespace zandle
