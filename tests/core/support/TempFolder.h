#pragma once

#include <filesystem>
#include <string>

namespace zandle::test {

// A fresh folder under the system's temporary folder (or under `parent`), removed with its
// contents when the fixture goes away.
class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes `contents` to `path`, creating parent folders.
void writeText(const std::filesystem::path& path, const std::string& contents);
std::string readText(const std::filesystem::path& path);

}  // namespace zandle::test
