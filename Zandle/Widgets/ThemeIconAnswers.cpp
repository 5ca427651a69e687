/*
 * Keeps a file of yes-or-no answers to "does the icon theme have this icon", so that later runs
 * can skip asking Qt. The constructor loads the answers only when the file's header and
 * fingerprint lines match; otherwise it starts empty. has() answers from memory, or asks through
 * `ask_` and then rewrites the whole file. currentFingerprint() builds one line from the Qt
 * version, the theme names and search paths, the stamps of each theme folder reached through
 * Inherits lines, and the stamps of the fallback paths. The caller passes that line to the
 * constructor, so any change to these drops the old answers.
 */
#include "Zandle/Widgets/ThemeIconAnswers.h"

#include <sys/stat.h>

#include <QIcon>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "ZandleCore/Files/AtomicFile.h"

namespace zandle {
namespace {

// The file's first line; a file with any other first line is ignored whole.
constexpr const char* header = "zandle-theme-icons 1";

// Size and modification time of one file or folder, or "-" when there is none.
std::string stamp(const std::filesystem::path& path) {
    struct stat info {};
    // A missing path gives "-", so a folder that appears or disappears changes the fingerprint as
    // well.
    if (::stat(path.c_str(), &info) != 0) return "-";
    return std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// The themes named on the Inherits line of a theme's index, in order.
std::vector<std::string> inheritedThemes(const std::filesystem::path& index) {
    std::ifstream in(index);
    std::string line;
    bool inThemeSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            if (inThemeSection) break;  // the theme's own section is over; folders follow
            inThemeSection = line == "[Icon Theme]";
            continue;
        }
        if (!inThemeSection || !line.starts_with("Inherits")) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::vector<std::string> themes;
        // For example, "Inherits=Adwaita, hicolor" gives {"Adwaita", "hicolor"}; blanks around
        // each name and empty entries are dropped.
        std::stringstream list(line.substr(equals + 1));
        for (std::string theme; std::getline(list, theme, ',');) {
            theme.erase(0, theme.find_first_not_of(" \t"));
            theme.erase(theme.find_last_not_of(" \t") + 1);
            if (!theme.empty()) themes.push_back(theme);
        }
        return themes;
    }
    return {};
}

}  // namespace

ThemeIconAnswers::ThemeIconAnswers(std::filesystem::path file, std::string fingerprint, Ask ask)
    : file_(std::move(file)), fingerprint_(std::move(fingerprint)), ask_(std::move(ask)) {
    std::ifstream in(file_);
    std::string line;
    // On either mismatch `answers_` stays empty, so every name is asked again, and the next save
    // writes the file with the new fingerprint.
    if (!std::getline(in, line) || line != header) return;
    if (!std::getline(in, line) || line != fingerprint_) return;  // the themes changed since
    while (std::getline(in, line)) {
        // Only lines of the form "0 name" or "1 name" count; other lines are skipped, and when a
        // name repeats, its later line wins.
        if (line.size() < 3 || line[1] != ' ' || (line[0] != '0' && line[0] != '1')) continue;
        answers_[QString::fromStdString(line.substr(2))] = line[0] == '1';
    }
}

bool ThemeIconAnswers::has(const QString& iconName) {
    if (const auto found = answers_.find(iconName); found != answers_.end()) return found->second;
    // Each new answer rewrites the file at once, while names already known never touch the disk.
    const bool answer = ask_(iconName);
    answers_[iconName] = answer;
    save();
    return answer;
}

// A reader never sees half a file; a failed write leaves the old answers (they are only a cache).
void ThemeIconAnswers::save() const {
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    std::string text = std::string(header) + '\n' + fingerprint_ + '\n';
    for (const auto& [name, answer] : answers_)
        if (!name.contains(QLatin1Char('\n'))) text += (answer ? "1 " : "0 ") + name.toStdString() + '\n';
    writeFileAtomically(file_, text);
}

std::string ThemeIconAnswers::currentFingerprint() {
    const QString themeName = QIcon::themeName();
    const QString fallbackName = QIcon::fallbackThemeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    std::string fingerprint = std::string(qVersion()) + "|" + themeName.toStdString() + "|" +
                              fallbackName.toStdString() + "|" +
                              searchPaths.join(QLatin1Char(':')).toStdString() + "|" +
                              fallbackPaths.join(QLatin1Char(':')).toStdString();
    std::vector<std::string> themes = {themeName.toStdString(), fallbackName.toStdString()};
    std::set<std::string> seen;
    // `themes` grows as parents are found, so this walks the inheritance breadth first; `seen`
    // skips repeats and cycles, and the limit of 32 entries bounds long chains.
    for (std::size_t i = 0; i < themes.size() && i < 32; ++i) {
        const std::string theme = themes[i];
        if (theme.empty() || !seen.insert(theme).second) continue;
        for (const QString& searchPath : searchPaths) {
            if (searchPath.startsWith(QLatin1Char(':'))) continue;  // built into Qt's resources
            const std::filesystem::path folder = std::filesystem::path(searchPath.toStdString()) / theme;
            fingerprint += "|" + folder.string() + " " + stamp(folder) + " " + stamp(folder / "index.theme") +
                           " " + stamp(folder / "icon-theme.cache");
            // Each search path's copy of index.theme adds its parents, so a theme found in two
            // paths may queue the same parents twice; `seen` skips the second copy.
            for (std::string& parent : inheritedThemes(folder / "index.theme"))
                themes.push_back(std::move(parent));
        }
    }
    // Fallback folders are stamped as they are, without following any inheritance.
    for (const QString& path : fallbackPaths)
        fingerprint += "|" + path.toStdString() + " " + stamp(path.toStdString());
    std::replace(fingerprint.begin(), fingerprint.end(), '\n', ' ');  // it is one line of the file
    return fingerprint;
}

}  // namespace zandle
