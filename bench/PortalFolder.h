#pragma once

// The folder the portal benches watch: empty files with a mix of names a desktop folder has
// (Latin, accented, Chinese, with and without extensions).

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zandle::bench {

inline void createFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

inline void fillPortalFolder(const std::filesystem::path& folder, int count) {
    static const char* stems[] = {"Report", "photo", "IMG_", "notes", "Invoice", "scan", "Übersicht", "文件"};
    static const char* extensions[] = {".pdf", ".jpg", ".txt", ".png", "", ".md"};
    for (int i = 0; i < count; ++i)
        createFile(folder / (stems[i % 8] + std::to_string(i) + extensions[(i / 8) % 6]));
}

}  // namespace zandle::bench
