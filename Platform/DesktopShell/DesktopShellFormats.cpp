/*
 * Holds pure parsers and geometry for the files and command output of the desktop file managers. A
 * small GLib-style key-file reader feeds the pcmanfm, xfdesktop and libfm readers. number and
 * parseInteger accept a value only when the whole trimmed text is a number, and unquote strips the
 * single quotes of gsettings values. The geometry helpers turn each file manager's stored place
 * into the centre of the icon image, and placeOnMonitor moves a place from its own monitor into
 * primary-monitor coordinates. No state is kept between calls.
 */
#include "Platform/DesktopShell/DesktopShellFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "ZandleCore/Runtime/TextUtilities.h"

namespace zandle {

namespace {

// Trims the text, drops one leading '+' (which from_chars rejects) and requires the whole text to
// be consumed: " 12.5 " gives 12.5, while "12px" and "" give nothing.
std::optional<double> number(std::string_view text) {
    text = trimWhitespace(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A key file as GLib writes it: "[group]" lines, then "key=value" lines; "#" starts a comment.
// Keys are kept per group; a repeated key keeps its last value.
using KeyFile = std::vector<std::pair<std::string, std::map<std::string, std::string>>>;

// Splits on '\n' and drops a trailing '\r'. Blank lines and '#' lines are skipped, and key lines
// before the first group are dropped. Keys and values are trimmed, so "[a]\n x = 3 \n" gives group
// "a" with x mapped to "3".
KeyFile readKeyFile(std::string_view text) {
    KeyFile groups;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = trimWhitespace(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        // line cannot be empty here, since trimmed was not. The header test uses the untrimmed
        // line, so " [a]" is not a header; it has no '=' and is skipped.
        if (line.front() == '[' && line.back() == ']') {
            groups.emplace_back(std::string(line.substr(1, line.size() - 2)),
                                std::map<std::string, std::string>{});
            continue;
        }
        const std::size_t equals = line.find('=');
        // A repeated group name adds a second entry rather than merging, so each copy is read on
        // its own.
        if (groups.empty() || equals == std::string_view::npos) continue;
        groups.back().second[std::string(trimWhitespace(line.substr(0, equals)))] =
            std::string(trimWhitespace(line.substr(equals + 1)));
    }
    return groups;
}

// A missing key and a non-numeric value both give nothing.
std::optional<double> numberAt(const std::map<std::string, std::string>& keys, const std::string& key) {
    const auto found = keys.find(key);
    if (found == keys.end()) return std::nullopt;
    return number(found->second);
}

// A gsettings/GVariant text value without its quotes: 'text' -> text.
std::string_view unquote(std::string_view text) {
    text = trimWhitespace(text);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

// Rejects "." and "..", any '/' and any embedded NUL, so the name cannot leave or escape the
// folder it is joined to.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Scanning stops at "--", and a later option overrides an earlier one: {"--profile", "lxde",
// "-pLXDE"} gives "LXDE". A trailing "--profile" or "-p" with no value is ignored.
std::string pcmanfmProfile(const std::vector<std::string>& arguments) {
    std::string profile = "default";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") break;
        if ((argument == "--profile" || argument == "-p") && i + 1 < arguments.size()) {
            profile = arguments[++i];
        } else if (argument.starts_with("--profile=")) {
            profile = argument.substr(10);
        } else if (argument.size() > 2 && argument.starts_with("-p")) {
            profile = argument.substr(2);
        }
    }
    // The profile names a folder under pcmanfm's configuration: a name that would leave it does not count.
    return isPlainFileName(profile) ? profile : "default";
}

// Keeps groups, in file order, that have numeric x and y and a plain file name; the "*" settings
// group has no x or y and drops out.
std::vector<StoredIconPlace> parsePcmanfmDesktopItems(std::string_view text) {
    std::vector<StoredIconPlace> places;
    for (const auto& [group, keys] : readKeyFile(text)) {
        const std::optional<double> x = numberAt(keys, "x");
        const std::optional<double> y = numberAt(keys, "y");
        if (!x || !y || !isPlainFileName(group)) continue;
        places.push_back({group, *x, *y});
    }
    return places;
}

// The column becomes x and the row becomes y; only group names starting with '/' are kept.
std::vector<StoredIconPlace> parseXfdesktopIcons(std::string_view text) {
    std::vector<StoredIconPlace> places;
    for (const auto& [group, keys] : readKeyFile(text)) {
        const std::optional<double> row = numberAt(keys, "row");
        const std::optional<double> column = numberAt(keys, "col");
        if (!row || !column || group.empty() || group.front() != '/') continue;
        places.push_back({group, *column, *row});
    }
    return places;
}

// Splits at the first comma, with each side read by number, so "10, 20" gives (10,20) while
// "1,2,3" fails on "2,3".
std::optional<Point> parseIconPositionMetadata(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<double> x = number(text.substr(0, comma));
    const std::optional<double> y = number(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

// Only the exact words after trimming count; "'true'" or "1" gives nothing.
std::optional<bool> parseGsettingsBoolean(std::string_view output) {
    const std::string_view value = trimWhitespace(output);
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

// "'true::false'" gives true, and "false::false" gives false. Each side must be exactly "true" or
// "false", and a text without "::" gives nothing.
std::optional<bool> nemoLayoutShowsIcons(std::string_view output) {
    const std::string_view layout = unquote(output);
    const std::size_t separator = layout.find("::");
    if (separator == std::string_view::npos) return std::nullopt;
    const std::string_view primary = layout.substr(0, separator);
    const std::string_view others = layout.substr(separator + 2);
    if ((primary != "true" && primary != "false") || (others != "true" && others != "false"))
        return std::nullopt;
    return primary == "true" || others == "true";
}

// "true::false" and "'true::false'" both become "'true::false'".
std::string quotedNemoLayout(std::string_view layout) {
    return "'" + std::string(unquote(layout)) + "'";
}

// Unlike number, a leading '+' is not accepted, and a value outside int's range gives nothing
// because from_chars reports an error.
std::optional<int> parseInteger(std::string_view output) {
    const std::string_view value = trimWhitespace(output);
    int result = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return result;
}

// The top-left (100,200) with a 48-pixel icon gives the centre (124,224).
Point iconImageCentre(Point imageTopLeft, double iconSize) {
    return {imageTopLeft.x + iconSize / 2, imageTopLeft.y + iconSize / 2};
}

// Scales are relative to the standard 48-pixel icon, so "'large'" gives 72/48 = 1.5. Quotes are
// stripped first, and unknown names give nothing.
std::optional<double> cajaZoomScale(std::string_view level) {
    static constexpr std::pair<std::string_view, double> scales[] = {
        {"smallest", 16.0 / 48}, {"smaller", 24.0 / 48}, {"small", 32.0 / 48},   {"standard", 1},
        {"large", 72.0 / 48},    {"larger", 96.0 / 48},  {"largest", 192.0 / 48}};
    const std::string_view name = unquote(level);
    for (const auto& [known, scale] : scales)
        if (name == known) return scale;
    return std::nullopt;
}

// 58 is half of the 116-pixel item width; (10,20) with a 48-pixel icon gives (68,51).
Point pcmanfmIconCentre(Point itemTopLeft, double iconSize) {
    return {itemTopLeft.x + 58, itemTopLeft.y + 7 + iconSize / 2};
}

// The first "ui" group with big_icon_size in (0,512] wins, and a fraction is truncated. A value of
// 0 or 600 is passed over, and the search goes on to any later "ui" group.
std::optional<int> libfmBigIconSize(std::string_view text) {
    for (const auto& [group, keys] : readKeyFile(text)) {
        if (group != "ui") continue;
        const std::optional<double> size = numberAt(keys, "big_icon_size");
        if (size && *size > 0 && *size <= 512) return int(*size);
    }
    return std::nullopt;
}

// For size 48 the cell is 1.9*48+14 = 105.2. On a 1264-pixel width 12 cells fit, so the column
// pitch is (1264-17-105.2)/11 = 103.8. firstX is 28+43.2 = 71.2 and firstY is 48. When fewer than
// two cells fit, the pitch is one cell. A size of zero or below uses 48.
XfdesktopGrid xfdesktopGrid(int iconSize, Size workArea) {
    // Measured against xfdesktop 4.18 for icon sizes 32 to 96 on several screen sizes: a cell
    // needs about 1.9 icon widths plus 14 pixels; as many as fit are spread so that the first
    // starts at the work area's edge and the last ends 17 pixels before its other edge.
    const double size = iconSize > 0 ? iconSize : defaultDesktopIconSize;
    const double cell = 1.9 * size + 14;
    const auto pitch = [cell](double length) {
        const double cells = std::floor(length / cell);
        return cells < 2 ? cell : (length - 17 - cell) / (cells - 1);
    };
    return {28 + 0.9 * size, 24 + size / 2, pitch(workArea.width), pitch(workArea.height)};
}

// "icons.screen0-1264x784.rc" gives 1264 by 784. The name must be longer than the prefix and
// suffix together, contain an 'x', and hold two positive integers.
std::optional<Size> xfdesktopWorkAreaFromFileName(std::string_view name) {
    constexpr std::string_view prefix = "icons.screen0-";
    constexpr std::string_view suffix = ".rc";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string_view dimensions =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t times = dimensions.find('x');
    if (times == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = parseInteger(dimensions.substr(0, times));
    const std::optional<int> height = parseInteger(dimensions.substr(times + 1));
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return Size{double(*width), double(*height)};
}

// An index within range also means the list is not empty, so front() exists. With the primary
// monitor at (0,0) and monitor 1 at (1920,0), a stored place of (100,50) on monitor 1 gives
// (2020,50).
std::optional<Point> placeOnMonitor(Point stored, std::size_t monitorIndex,
                                    const std::vector<Rect>& monitors) {
    if (monitorIndex >= monitors.size()) return std::nullopt;
    const Rect& monitor = monitors[monitorIndex];
    const Rect& primary = monitors.front();
    return Point{monitor.x + stored.x - primary.x, monitor.y + stored.y - primary.y};
}

}  // namespace zandle
