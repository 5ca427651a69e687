#include "ZandleCore/Files/LauncherName.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "ZandleCore/Files/KeyFile.h"
#include "ZandleCore/Files/OwnedFd.h"

namespace zandle {
namespace {

constexpr const char* entryGroup = "Desktop Entry";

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

// The first `size` bytes of a file (at most a MiB), without a stream's set-up and without a read
// more to see the end. Non-blocking, so that a FIFO put in a launcher's place is never waited on.
bool readHead(const char* path, std::size_t size, std::string& out) {
    constexpr std::size_t limit = 1 << 20;
    const std::size_t wanted = std::min(limit, size);
    const OwnedFd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return false;
    out.resize(wanted);
    std::size_t used = 0;
    bool failed = false;
    while (used < wanted) {
        const ssize_t n = ::read(fd.get(), out.data() + used, wanted - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    // A line cut at the limit is left out rather than read in part.
    if (used == limit)
        if (const auto end = out.rfind('\n'); end != std::string::npos) out.resize(end + 1);
    return !failed;
}

// GKeyFile keeps the last value of a key that a group repeats; a launcher has always shown the
// first. The text handed to it leaves the repeats out.
std::string withoutRepeatedKeys(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    std::set<std::pair<std::string_view, std::string_view>> seen;  // group line, key
    std::string_view group;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, end - start);
        start = end;
        const std::string_view content = trimmed(line);
        if (content.starts_with('[')) {
            group = content;
        } else if (const auto equals = content.find('=');
                   equals != std::string_view::npos && !content.starts_with('#') &&
                   !seen.emplace(group, trimmed(content.substr(0, equals))).second) {
            continue;
        }
        kept.append(line);
    }
    return kept;
}

// The value of `key` in the entry group, its escapes read; nothing when it is missing, empty or
// not UTF-8.
std::optional<std::string> nameValue(const KeyFile& file, const std::string& key) {
    auto value = file.string(entryGroup, key);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> launcherName(const char* path, std::size_t size) {
    std::string text;
    if (!readHead(path, size, text)) return std::nullopt;
    const auto file = KeyFile::fromText(withoutRepeatedKeys(text));
    if (!file) return std::nullopt;
    for (const std::string& locale : localeKeys())
        if (auto name = nameValue(*file, "Name[" + locale + "]")) return name;
    return nameValue(*file, "Name");
}

}  // namespace zandle
