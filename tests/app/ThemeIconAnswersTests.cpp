#include <gtest/gtest.h>

#include <QIcon>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Zandle/Widgets/ThemeIconAnswers.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

namespace fs = std::filesystem;

class ThemeIconAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        char pattern[] = "/tmp/zandle-theme-answers-XXXXXX";
        folder = ::mkdtemp(pattern);
        file = folder / "cache" / "theme-icons";
    }
    void TearDown() override { fs::remove_all(folder); }

    // An answers object whose questions to the theme are counted; the theme has only "present".
    ThemeIconAnswers answers(const std::string& fingerprint) {
        return ThemeIconAnswers(file, fingerprint, [this](const QString& name) {
            ++asked[name.toStdString()];
            return name == QStringLiteral("present");
        });
    }

    fs::path folder;
    fs::path file;
    std::map<std::string, int> asked;
};

TEST_F(ThemeIconAnswersTest, AnswersAreKeptForTheNextRunWhileTheThemesStayTheSame) {
    {
        ThemeIconAnswers first = answers("themes A");
        EXPECT_TRUE(first.has(QStringLiteral("present")));
        EXPECT_FALSE(first.has(QStringLiteral("missing")));
        EXPECT_TRUE(first.has(QStringLiteral("present")));
    }
    EXPECT_EQ(asked, (std::map<std::string, int>{{"present", 1}, {"missing", 1}}));

    ThemeIconAnswers next = answers("themes A");
    EXPECT_TRUE(next.has(QStringLiteral("present")));
    EXPECT_FALSE(next.has(QStringLiteral("missing")));
    EXPECT_EQ(asked, (std::map<std::string, int>{{"present", 1}, {"missing", 1}})) << "asked again";

    ThemeIconAnswers changed = answers("themes B");  // a theme folder changed since
    EXPECT_FALSE(changed.has(QStringLiteral("missing")));
    EXPECT_EQ(asked["missing"], 2);
}

TEST_F(ThemeIconAnswersTest, AnUnreadableFileIsAskedAboutAgainAndReplaced) {
    for (const char* content : {"", "garbage\n", "zandle-theme-icons 1\nthemes A\n1\n2 present\n1 \n"}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << content;
        asked.clear();
        EXPECT_TRUE(answers("themes A").has(QStringLiteral("present"))) << content;
        EXPECT_EQ(asked["present"], 1) << content;
        EXPECT_TRUE(answers("themes A").has(QStringLiteral("present"))) << content;
        EXPECT_EQ(asked["present"], 1) << "the answer was not kept after: " << content;
    }
    // No folder to keep them in: every run asks, and nothing fails.
    file = folder / "not-a-folder" / "theme-icons";
    std::ofstream(folder / "not-a-folder") << "a file";
    asked.clear();
    EXPECT_TRUE(answers("themes A").has(QStringLiteral("present")));
    EXPECT_TRUE(answers("themes A").has(QStringLiteral("present")));
    EXPECT_EQ(asked["present"], 2);
}

// The fingerprint follows the theme Qt uses and every theme it inherits, down to their indexes.
TEST_F(ThemeIconAnswersTest, TheFingerprintChangesWithTheThemeAndEveryThemeItInherits) {
    const QString oldName = QIcon::themeName();
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const fs::path icons = folder / "icons";
    const auto writeIndex = [&](const std::string& theme, const std::string& body) {
        fs::create_directories(icons / theme);
        std::ofstream(icons / theme / "index.theme") << "[Icon Theme]\nName=" << theme << "\n" << body;
    };
    writeIndex("Mine", "Inherits=Parent, Other\nDirectories=16x16\n\n[16x16]\nSize=16\n");
    writeIndex("Parent", "Directories=\n");
    QIcon::setThemeSearchPaths({QString::fromStdString(icons.string())});
    QIcon::setThemeName(QStringLiteral("Mine"));

    const std::string before = ThemeIconAnswers::currentFingerprint();
    EXPECT_EQ(ThemeIconAnswers::currentFingerprint(), before);

    writeIndex("Parent", "Directories=16x16\n");  // an inherited theme's index changed
    const std::string parentChanged = ThemeIconAnswers::currentFingerprint();
    EXPECT_NE(parentChanged, before);

    writeIndex("Other", "Directories=\n");  // an inherited theme that was missing is installed
    const std::string otherInstalled = ThemeIconAnswers::currentFingerprint();
    EXPECT_NE(otherInstalled, parentChanged);

    std::ofstream(icons / "Mine" / "icon-theme.cache") << "cache";  // the theme's cache rebuilt
    EXPECT_NE(ThemeIconAnswers::currentFingerprint(), otherInstalled);

    QIcon::setThemeName(QStringLiteral("Parent"));
    EXPECT_NE(ThemeIconAnswers::currentFingerprint(), otherInstalled);

    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldName);
}

}  // namespace
}  // namespace zandle
