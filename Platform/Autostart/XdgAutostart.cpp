/*
 * Builds and manages a freedesktop autostart entry for one executable. The constructor fixes the
 * entry path, registerItem writes the text from entryText, unregisterItem deletes the file, and
 * isEnabled reads it back through KeyFile. execArgument makes the executable path safe to use as
 * the single Exec argument. userConfigHome picks the folder the constructor is given.
 */
#include "Platform/Autostart/XdgAutostart.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "ZandleCore/Files/AtomicFile.h"
#include "ZandleCore/Files/KeyFile.h"

namespace zandle {
namespace {

constexpr std::string_view reservedInExec = " \t\n\"'\\><~|&;$*?#`()";
constexpr const char* entryGroup = "Desktop Entry";

}  // namespace

std::optional<Path> userConfigHome() {
    // Only absolute values count: a relative XDG_CONFIG_HOME is ignored and falls through to HOME,
    // and a relative HOME gives nothing.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return Path(config);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return Path(home) / ".config";
    return std::nullopt;
}

XdgAutostart::XdgAutostart(Path configHome, std::string appID, Path executable)
    : entryPath_(configHome / "autostart" / (appID + ".desktop")), executable_(std::move(executable)) {}

std::optional<std::string> XdgAutostart::execArgument(const std::string& path) {
    // A line break would end the Exec line early, so such a path has no Exec form at all.
    if (path.find_first_of("\n\r") != std::string::npos) return std::nullopt;
    // The program runs exactly this file: a path that looks like shell or like a field code
    // is quoted and escaped, never interpreted.
    std::string quoted;
    // Quoting is all or nothing: a single reserved character quotes the whole path, and inside the
    // quotes only `"`, backquote, `$` and backslash get a backslash.
    const bool quote = path.find_first_of(reservedInExec) != std::string::npos;
    for (char c : path) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        // `%` starts a field code even inside quotes, so it is doubled whether or not the path is
        // quoted: "/opt/100%/z" becomes "/opt/100%%/z", unquoted.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    if (quote) quoted = '"' + quoted + '"';
    // The value is a desktop-entry string too, whose own escapes apply on top of the quoting.
    std::string escaped;
    // Worked through for `/a\b`: the first pass gives `"/a\\b"` with two backslashes, and this
    // pass doubles each one again to four. A tab, which forces quoting, is written as `\t`.
    for (char c : quoted) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\t')
            escaped += "\\t";
        else
            escaped += c;
    }
    return escaped;
}

std::optional<std::string> XdgAutostart::entryText(const Path& executable) {
    const std::optional<std::string> exec = execArgument(executable.string());
    if (!exec) return std::nullopt;
    // The Icon line is pasted by string-literal concatenation, so ZANDLE_APP_ID has to expand to a
    // string literal.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zandle\n"
           "Comment=Fences for the desktop\n"
           "Comment[zh_CN]=桌面围栏整理\n"
           "Exec=" +
           *exec +
           "\n"
           "Icon=" ZANDLE_APP_ID
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool XdgAutostart::isEnabled() const {
    std::error_code error;
    // A missing file, or a path that is not a regular file, is reported as disabled and not as an
    // error.
    if (!std::filesystem::is_regular_file(entryPath_, error)) return false;
    // An entry the desktop cannot read is not started either.
    const auto entry = KeyFile::fromFile(entryPath_);
    if (!entry) return false;
    // A key that is absent or unreadable does not disable the entry. Only an explicit Hidden=true
    // or X-GNOME-Autostart-enabled=false does.
    return entry->boolean(entryGroup, "Hidden") != true &&
           entry->boolean(entryGroup, "X-GNOME-Autostart-enabled") != false;
}

bool XdgAutostart::registerItem() {
    const std::optional<std::string> text = entryText(executable_);
    if (!text) return false;
    std::error_code error;
    // The autostart folder may not exist yet on a fresh account. If it already exists, no error is
    // raised.
    std::filesystem::create_directories(entryPath_.parent_path(), error);
    if (error) return false;
    // writeFileAtomically returns a value only on failure, so success is the empty optional.
    return !writeFileAtomically(entryPath_, *text).has_value();
}

bool XdgAutostart::unregisterItem() {
    std::error_code error;
    // With an error_code, remove reports false without an error when the file is absent, so
    // unregistering twice still succeeds.
    std::filesystem::remove(entryPath_, error);
    return !error;
}

}  // namespace zandle
