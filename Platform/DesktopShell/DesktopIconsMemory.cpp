#include "Platform/DesktopShell/DesktopIconsMemory.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "ZandleCore/Files/AtomicFile.h"

namespace zandle {

namespace {

constexpr std::string_view backendKey = "backend=";
constexpr std::string_view valueKey = "value=";

bool holdsLineBreak(std::string_view text) {
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

}  // namespace

std::optional<std::string> formatHiddenDesktopIcons(const HiddenDesktopIcons& record) {
    if (record.backend.empty() || holdsLineBreak(record.backend) || holdsLineBreak(record.earlierValue))
        return std::nullopt;
    return "# Zandle switched these desktop icons off; the value is the setting they had before.\n" +
           std::string(backendKey) + record.backend + "\n" + std::string(valueKey) + record.earlierValue +
           "\n";
}

std::optional<HiddenDesktopIcons> parseHiddenDesktopIcons(std::string_view text) {
    HiddenDesktopIcons record;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with(backendKey)) {
            record.backend = std::string(line.substr(backendKey.size()));
        } else if (line.starts_with(valueKey)) {
            record.earlierValue = std::string(line.substr(valueKey.size()));
        } else {
            return std::nullopt;
        }
    }
    if (record.backend.empty()) return std::nullopt;
    return record;
}

DesktopIconsMemory::DesktopIconsMemory(Path path) : path_(std::move(path)) {}

Path DesktopIconsMemory::defaultPath() {
    const char* configured = std::getenv("XDG_STATE_HOME");
    if (configured && configured[0] == '/') return Path(configured) / "Zandle" / "desktop-icons";
    const char* home = std::getenv("HOME");
    return Path(home ? home : "/") / ".local" / "state" / "Zandle" / "desktop-icons";
}

std::optional<HiddenDesktopIcons> DesktopIconsMemory::recall() const {
    const std::lock_guard lock(mutex_);
    return readLocked();
}

std::optional<HiddenDesktopIcons> DesktopIconsMemory::readLocked() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return parseHiddenDesktopIcons(text);
}

bool DesktopIconsMemory::remember(const HiddenDesktopIcons& record) {
    const std::optional<std::string> text = formatHiddenDesktopIcons(record);
    if (!text) return false;
    const std::lock_guard lock(mutex_);
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (const auto failure = writeFileAtomically(path_, *text); !failure) return true;
    std::cerr << "Zandle: cannot write " << path_.string() << "\n";
    return false;
}

void DesktopIconsMemory::forget(const std::string& backend) {
    const std::lock_guard lock(mutex_);
    const std::optional<HiddenDesktopIcons> record = readLocked();
    if (!record || record->backend != backend) return;
    std::error_code error;
    std::filesystem::remove(path_, error);
}

}  // namespace zandle
