/*
 * Checks the XDG autostart entry writer against a temporary config folder, and the launch-at-login
 * switch against a fake. Each XdgAutostart test registers, unregisters or writes an entry by hand,
 * then reads the file back or asks isEnabled. The file on disk is the only state those calls
 * share, so each check follows the call it depends on. The permission tests drop root in a forked
 * child through EXPECT_EXIT so that read-only folders really refuse writes, and they restore the
 * modes afterwards so the temporary folder can be removed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/Autostart/FakeAutostart.h"
#include "Platform/Autostart/XdgAutostart.h"
#include "ZandleCore/Runtime/ProcessRunner.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder as config home. item is declared after configHome
// because members initialise in declaration order, and item's constructor reads configHome.path().
class XdgAutostartTest : public ::testing::Test {
protected:
    test::TempFolder configHome;
    XdgAutostart item{configHome.path(), "zandle", "/opt/zandle/bin/zandle"};
    fs::path entry() const { return configHome / "autostart" / "zandle.desktop"; }
};

TEST_F(XdgAutostartTest, RegisterWritesAValidEntryAndUnregisterRemovesIt) {
    EXPECT_EQ(item.entryPath(), entry());
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.registerItem());  // creates the autostart folder too
    const std::string text = test::readText(entry());
    EXPECT_NE(text.find("\nExec=/opt/zandle/bin/zandle\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
    EXPECT_TRUE(item.isEnabled());

    PosixProcessRunner runner;
    // desktop-file-validate is optional: the written entry is checked with it only when the tool
    // exists, which is when `--help` exits with 0.
    if (runner.run("desktop-file-validate", {"--help"}) == 0) {
        EXPECT_EQ(runner.run("desktop-file-validate", {entry().string()}), 0) << text;
    }

    // A second registration replaces an old entry, one that ran another program included.
    test::writeText(entry(), "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/zandle\n");
    // Registration must overwrite the file, not skip an existing one or append to it, so the old
    // Exec line has to disappear.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(test::readText(entry()).find("/old/zandle"), std::string::npos);

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.unregisterItem());  // already gone counts as done
}

TEST_F(XdgAutostartTest, StatusReadsTheEntryAsTheDesktopWould) {
    struct Case {
        const char* text;
        bool enabled;
    };
    // Only the [Desktop Entry] group counts, and comment lines are ignored. Hidden and
    // X-GNOME-Autostart-enabled turn the entry off only with a boolean value, so `1` counts but
    // `yes` is ignored. Any line that is not a key file line makes the whole file unreadable, and
    // an unreadable file reports disabled.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=zandle\n", true},
        {"[Desktop Entry]\nExec=zandle\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=zandle\n[Desktop Action x]\nHidden=true\n", true},  // another group
        {"# Hidden=true\n[Desktop Entry]\nExec=zandle\n", true},
        {"[Desktop Entry]\nHidden=1\n", false},
        {"[Desktop Entry]\nHidden=yes\n", true},                         // no boolean: the key does not count
        {"[Desktop Entry]\nExec=zandle\nnot a key file line\n", false},  // unreadable: never started
    };
    for (const Case& c : cases) {
        test::writeText(entry(), c.text);
        EXPECT_EQ(item.isEnabled(), c.enabled) << c.text;
    }
    fs::remove(entry());
    fs::create_directories(entry());  // a folder by that name is no entry
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(XdgAutostartTest, ExecPathsAreQuotedSoTheyRunExactlyThatFile) {
    struct Case {
        std::string path;
        std::optional<std::string> exec;  // as written in the file
    };
    // The expected Exec texts show the rules. Paths with spaces or characters special to the shell
    // get double quotes. Inside the quotes, backslash, dollar, backtick and quote take a
    // backslash, which the key file's own escaping doubles again. A percent sign is doubled
    // everywhere. A newline cannot be written at all, so the result is nullopt.
    const Case cases[] = {
        {"/usr/bin/zandle", "/usr/bin/zandle"},
        {"/home/a b/zandle", "\"/home/a b/zandle\""},
        {"/x/$HOME/zandle", "\"/x/\\\\$HOME/zandle\""},
        {"/x/`id`/zandle", "\"/x/\\\\`id\\\\`/zandle\""},
        {"/x/a\"b/zandle", "\"/x/a\\\\\"b/zandle\""},
        {"/x/a\\b/zandle", "\"/x/a\\\\\\\\b/zandle\""},
        {"/x/100%/zandle", "/x/100%%/zandle"},
        {"/x/%f;rm/zandle", "\"/x/%%f;rm/zandle\""},
        {"/x/a\nb/zandle", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(XdgAutostart::execArgument(c.path), c.exec) << c.path;
    // entryText refuses such a path as well, so no entry text is ever built around an Exec value
    // that could not be written.
    EXPECT_FALSE(XdgAutostart::entryText("/x/a\nb").has_value());
}

TEST_F(XdgAutostartTest, RegisteringAPathThatCannotBeWrittenFailsAndWritesNothing) {
    // With an unwritable path, registration must fail before anything reaches the disk: no entry
    // file may appear.
    XdgAutostart odd{configHome.path(), "zandle", "/x/a\nb/zandle"};
    EXPECT_FALSE(odd.registerItem());
    EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(XdgAutostartTest, AFileWhereTheAutostartFolderBelongsFailsTheRegistration) {
    // A plain file sits where the autostart folder belongs. Registration must fail and leave that
    // file's content untouched rather than replace it.
    test::writeText(configHome / "autostart", "not a folder");
    EXPECT_FALSE(item.registerItem());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(test::readText(configHome / "autostart"), "not a folder");
}

// Root writes into read-only folders, so the calls run as an unprivileged user in a child.
void runAsUnprivilegedUser() {
    // A process that is not root already lacks write access to read-only folders, so there is
    // nothing to drop.
    if (geteuid() != 0) return;
    // The group changes first, because after setuid the process could no longer change it. Exit
    // code 3 makes a failed drop fail the EXPECT_EXIT check instead of running the calls as root.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
}

TEST_F(XdgAutostartTest, AReadOnlyAutostartFolderFailsBothChangesAndKeepsTheTruth) {
    // The loop below walks every ancestor up to the root but changes only configHome and the
    // autostart folder.
    fs::create_directories(entry().parent_path());
    // The folders must be readable by the unprivileged user, the autostart folder not writable.
    for (fs::path p = entry().parent_path(); p != p.root_path(); p = p.parent_path())
        if (p == configHome.path() || p == entry().parent_path()) chmod(p.c_str(), 0555);

    // The child drops root and tries to register. Its exit code tells the parent whether
    // registration failed with no entry written and the status still off.
    EXPECT_EXIT(
        {
            runAsUnprivilegedUser();
            const bool registered = item.registerItem();
            _exit(!registered && !item.isEnabled() && !fs::exists(entry()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // Write access comes back briefly so that the parent can create a real entry for the removal
    // check.
    chmod(entry().parent_path().c_str(), 0755);
    ASSERT_TRUE(item.registerItem());
    chmod(entry().parent_path().c_str(), 0555);
    // Removal into a read-only folder must fail, and isEnabled must still report the entry that
    // remains.
    EXPECT_EXIT(
        {
            runAsUnprivilegedUser();
            const bool unregistered = item.unregisterItem();
            _exit(!unregistered && item.isEnabled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The modes are restored so that the temporary folder's cleanup can delete the tree.
    chmod(entry().parent_path().c_str(), 0755);
    chmod(configHome.path().c_str(), 0755);
}

TEST(LaunchAtLoginSwitch, AFailedChangeShowsTheRealStatus) {
    struct Case {
        bool enabledBefore;
        bool fail;
        bool wanted;
        bool shown;
    };
    // switchLaunchAtLogin returns the status to show: the wanted one when the change works, the
    // earlier one when the fake rejects it. The call counts below show that one call is made in
    // the wanted direction, whatever the state before.
    const Case cases[] = {
        {false, false, true, true},
        {true, false, false, false},
        {false, true, true, false},  // rejected registration: back to off
        {true, true, false, true},   // rejected removal: still on
    };
    for (const Case& c : cases) {
        FakeAutostart item;
        item.enabled = c.enabledBefore;
        item.failChanges = c.fail;
        EXPECT_EQ(switchLaunchAtLogin(item, c.wanted), c.shown) << c.enabledBefore << c.fail << c.wanted;
        EXPECT_EQ(item.registerCalls, c.wanted ? 1 : 0);
        EXPECT_EQ(item.unregisterCalls, c.wanted ? 0 : 1);
    }
}

}  // namespace
}  // namespace zandle
