#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace zandle {

// Whether the icon theme has an icon of a given name, remembered across launches. Qt answers the
// first such question of a run by parsing the index of the theme and of each theme it inherits
// (hicolor's alone takes about 10 ms), and the answer stays the same while no theme folder
// changes. The answers are kept in `file` together with a fingerprint of the theme folders (the
// theme names, the search paths, and the size and time of each theme's folder, index.theme and
// icon-theme.cache); when the fingerprint differs, the kept answers are dropped and Qt is asked.
class ThemeIconAnswers {
public:
    using Ask = std::function<bool(const QString& iconName)>;

    ThemeIconAnswers(std::filesystem::path file, std::string fingerprint, Ask ask);

    bool has(const QString& iconName);

    // The fingerprint of the icon theme Qt uses now (see above).
    static std::string currentFingerprint();

private:
    void save() const;

    std::filesystem::path file_;
    std::string fingerprint_;
    Ask ask_;
    std::map<QString, bool> answers_;
};

}  // namespace zandle
