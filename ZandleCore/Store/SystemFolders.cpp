/*
 * Works out the user's data, desktop and cache folders from the XDG environment variables and the
 * user-dirs.dirs file, falling back to defaults under the home folder. The home folder is found
 * first because every default is built on it, so without one fromEnvironment gives nothing.
 */
#include "ZandleCore/Store/SystemFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zandle {
namespace {

std::optional<Path> homeFolder() {
    // HOME is used when it is set and absolute; otherwise the password entry of the real user id
    // is used. Empty or relative values are passed over.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return Path(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir == '/')
        return Path(entry->pw_dir);
    return std::nullopt;
}

std::optional<Path> absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value && *value == '/') return Path(value);
    return std::nullopt;  // relative values are invalid per the XDG base directory rules
}

// Reads XDG_DESKTOP_DIR="$HOME/..." or an absolute path from user-dirs.dirs.
std::optional<Path> desktopFromUserDirs(const Path& configHome, const Path& home) {
    // A missing or unreadable file reads no lines, so the result is nothing and the caller falls
    // back to ~/Desktop.
    std::ifstream in(configHome / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        // The first XDG_DESKTOP_DIR line decides even when it is malformed, and later lines are
        // never read. For example, "$HOME/Bureau" becomes the home path followed by "/Bureau".
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME")) return Path(home.string() + value.substr(5));
        if (!value.empty() && value.front() == '/') return Path(value);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SystemFolders> SystemFolders::fromEnvironment() {
    const auto home = homeFolder();
    if (!home) return std::nullopt;
    // The config home is used only to find user-dirs.dirs.
    const Path configHome = absoluteFromEnv("XDG_CONFIG_HOME").value_or(*home / ".config");
    SystemFolders folders;
    folders.dataHome = absoluteFromEnv("XDG_DATA_HOME").value_or(*home / ".local" / "share");
    folders.desktop = desktopFromUserDirs(configHome, *home).value_or(*home / "Desktop");
    folders.cacheHome = absoluteFromEnv("XDG_CACHE_HOME").value_or(*home / ".cache");
    return folders;
}

}  // namespace zandle
