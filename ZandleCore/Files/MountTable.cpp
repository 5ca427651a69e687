#include "ZandleCore/Files/MountTable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace zandle {
namespace {

// Mount points are written with octal escapes for blanks, tabs, line breaks and backslashes.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal(field.substr(i + 1, 3));
            out.push_back(static_cast<char>(std::strtol(octal.c_str(), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

bool isUnder(std::string_view path, std::string_view point) {
    return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

}  // namespace

std::vector<std::string> mountPointsIn(std::string_view text, const std::vector<std::string>& types) {
    std::vector<std::string> points;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // id parent major:minor root mount-point options [optional fields…] - type source options
        const auto separator = line.find(" - ");
        if (separator == std::string_view::npos) continue;
        const std::string_view rest = line.substr(separator + 3);
        const std::string_view type = rest.substr(0, rest.find(' '));
        if (std::find(types.begin(), types.end(), type) == types.end()) continue;
        std::size_t at = 0;
        for (int field = 0; field < 4 && at != std::string_view::npos; ++field) at = line.find(' ', at + 1);
        if (at == std::string_view::npos) continue;
        const std::size_t stop = line.find(' ', at + 1);
        if (stop == std::string_view::npos) continue;
        std::string point = unescapeMountField(line.substr(at + 1, stop - at - 1));
        if (point != "/") points.push_back(std::move(point));
    }
    return points;
}

std::vector<std::string> automountPointsIn(std::string_view text) {
    return mountPointsIn(text, {"autofs"});
}

bool passesMountPoint(std::string_view path, const std::vector<std::string>& points) {
    return std::any_of(points.begin(), points.end(),
                       [path](const std::string& point) { return isUnder(path, point); });
}

MountPoints::MountPoints(std::vector<std::string> types)
    : table_(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)), types_(std::move(types)) {
    reload();
}

std::shared_ptr<const std::vector<std::string>> MountPoints::current() {
    std::lock_guard lock(mutex_);
    if (table_) {
        pollfd p{table_.get(), POLLPRI, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) reload();
    }
    return points_;
}

void MountPoints::reload() {
    std::string text;
    if (table_ && ::lseek(table_.get(), 0, SEEK_SET) == 0) {
        char buffer[8192];
        for (ssize_t n; (n = ::read(table_.get(), buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    points_ = std::make_shared<const std::vector<std::string>>(mountPointsIn(text, types_));
}

MountPoints& MountPoints::automounts() {
    // Never destroyed: resolutions on other threads may still look at it while the process ends.
    static MountPoints* points = new MountPoints({"autofs"});
    return *points;
}

}  // namespace zandle
