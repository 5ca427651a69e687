/*
 * Tests the desktop shell backends. It checks how the file manager drawing the desktop is chosen
 * from its windows, and how windows match a shell's identity. It checks parsing of each file
 * manager's stored icon places and tool output, and how pcmanfm, Caja, Nemo, xfdesktop and Finder
 * are driven. FakeRunner records each command line and answers reads from a table.
 * SwitchingDesktopShell is checked to make a backend only when the desktop's kind changes.
 * File-backed backends read from a TempFolder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "Platform/DesktopShell/CajaDesktopShell.h"
#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "Platform/DesktopShell/DesktopShellKind.h"
#include "Platform/DesktopShell/FinderDesktopShell.h"
#include "Platform/DesktopShell/NemoDesktopShell.h"
#include "Platform/DesktopShell/PcmanfmDesktopShell.h"
#include "Platform/DesktopShell/SwitchingDesktopShell.h"
#include "Platform/DesktopShell/XfdesktopDesktopShell.h"
#include "ZandleCore/Desktop/ProcessRunner.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

using test::TempFolder;
using test::writeText;
using Arguments = std::vector<std::string>;

// Records every tool run and answers reads from a table keyed by the whole command line.
class FakeRunner final : public ProcessRunner {
public:
    // Every run succeeds with status 0 and only leaves its command line in `calls`.
    int run(const std::string& path, const Arguments& arguments) override {
        calls.push_back("run " + line(path, arguments));
        return 0;
    }
    std::optional<Output> runReadingOutput(const std::string& path, const Arguments& arguments) override {
        calls.push_back("read " + line(path, arguments));
        const auto found = outputs.find(line(path, arguments));
        // A command line with no entry in `outputs` gives no output, which the backends below
        // treat as no answer.
        if (found == outputs.end()) return std::nullopt;
        return found->second;
    }
    bool startDetached(const std::string& path, const Arguments& arguments) override {
        calls.push_back("start " + line(path, arguments));
        return true;
    }
    static std::string line(const std::string& path, const Arguments& arguments) {
        std::string text = path;
        // Each argument is wrapped in angle brackets, so arguments with spaces or quotes stay
        // readable in the expected lines, as in "gsettings <get> <org.mate.background>
        // <show-desktop-icons>".
        for (const std::string& argument : arguments) text += " <" + argument + ">";
        return text;
    }

    std::vector<std::string> calls;
    std::map<std::string, Output> outputs;
};

class FakeWindows final : public DesktopWindowSource {
public:
    // Hands back whatever the test last stored, so a test can make desktop windows appear and
    // vanish between calls.
    std::vector<DesktopWindowInfo> desktopWindows() override { return windows; }
    std::vector<DesktopWindowInfo> windows;
};

// The two strings are the two parts of the window class; the flag marks the window as a desktop
// window.
const WindowClassFacts pcmanfmDesktop{"pcmanfm", "Pcmanfm", true};
const WindowClassFacts cajaDesktop{"desktop_window", "Caja", true};
const WindowClassFacts nemoDesktop{"nemo-desktop", "Nemo-desktop", true};
const WindowClassFacts xfdesktopDesktop{"xfdesktop", "Xfdesktop", true};
const WindowClassFacts otherDesktop{"plasmashell", "plasmashell", true};

std::shared_ptr<MonitorSnapshot> monitors(std::vector<Rect> rects) {
    auto snapshot = std::make_shared<MonitorSnapshot>();
    // Each backend receives this shared snapshot of monitor rectangles, the first counting as
    // primary in placeOnMonitor below.
    snapshot->set(std::move(rects));
    return snapshot;
}

TEST(DesktopShellKind, ChoosesFromTheDesktopWindows) {
    using K = DesktopShellKind;
    const WindowClassFacts pcmanfmFileWindow{"pcmanfm", "Pcmanfm", false};
    // `current` is the kind in use. It stays while no desktop window, or only a class-less one, is
    // seen, and it follows a known desktop class when one appears. It falls to none when only an
    // unknown desktop class is listed. A known class among unknown ones wins.
    const struct {
        K current;
        std::vector<WindowClassFacts> windows;
        K expected;
    } cases[] = {
        {K::none, {pcmanfmDesktop}, K::pcmanfm},
        {K::none, {cajaDesktop}, K::caja},
        {K::none, {nemoDesktop, nemoDesktop}, K::nemo},
        {K::none, {xfdesktopDesktop}, K::xfdesktop},
        {K::none, {}, K::none},
        {K::pcmanfm, {}, K::pcmanfm},  // switched off: still pcmanfm's desktop to switch on
        {K::pcmanfm, {pcmanfmFileWindow}, K::pcmanfm},
        {K::none, {pcmanfmFileWindow}, K::none},  // a file window is not a desktop
        {K::pcmanfm, {cajaDesktop}, K::caja},
        {K::caja, {otherDesktop}, K::none},  // a desktop Zandle cannot drive
        {K::none, {otherDesktop, xfdesktopDesktop}, K::xfdesktop},
        {K::none, {{"desktop_window", "Other", true}}, K::none},
        // A desktop window that is going away can lose its class before it is gone.
        {K::pcmanfm, {{"", "", true}}, K::pcmanfm},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseDesktopShellKind(c.current, c.windows), c.expected)
            << rawValue(c.current) << " with " << c.windows.size() << " windows";
}

TEST(DesktopWindowIdentity, MatchesEitherPartOfTheClassIgnoringCase) {
    // Matching ignores case and, for isDesktopWindow, needs the desktop flag. isDesktopFileManager
    // matches if either string equals a listed name, and never on two empty strings.
    const DesktopWindowIdentity identity{{"Caja"}, {"caja"}, false};
    EXPECT_TRUE(isDesktopWindow(identity, cajaDesktop));
    EXPECT_FALSE(isDesktopWindow(identity, {"desktop_window", "Caja", false}));
    EXPECT_FALSE(isDesktopWindow(identity, pcmanfmDesktop));
    EXPECT_TRUE(isDesktopFileManager(identity, "caja", "Caja"));
    EXPECT_TRUE(isDesktopFileManager(identity, "", "CAJA"));
    EXPECT_FALSE(isDesktopFileManager(identity, "", ""));
    EXPECT_FALSE(isDesktopFileManager(identity, "firefox", "Firefox"));
    // Without a desktop shell the bare root window is the desktop.
    EXPECT_TRUE(NoDesktopShell().desktopWindowIdentity().rootIsDesktop);
}

TEST(DesktopShellFormats, ReadsPcmanfmPlaces) {
    const std::string conf =
        "[*]\nwallpaper_mode=color\n\n[report.pdf]\nx=120\ny=100\n\n[My Notes.txt]\ny = 44\nx = 300\n"
        "[no-y]\nx=1\n[..]\nx=7\ny=7\n[sub/dir]\nx=8\ny=8\n[bad]\nx=abc\ny=1\n[桌面.txt]\r\nx=-3\r\ny=9\r\n";
    // Only sections with both integer x and y survive, in any key order and with spaces around
    // '='. "[*]", the missing y, the "abc" value, ".." and a name holding '/' are all dropped.
    // CRLF line ends are read, and names outside ASCII and negative values are kept.
    const std::vector<StoredIconPlace> expected = {
        {"report.pdf", 120, 100}, {"My Notes.txt", 300, 44}, {"桌面.txt", -3, 9}};
    EXPECT_EQ(parsePcmanfmDesktopItems(conf), expected);
    EXPECT_TRUE(parsePcmanfmDesktopItems("").empty());
}

TEST(DesktopShellFormats, ReadsXfdesktopCells) {
    const std::string rc =
        "[/home/a/Desktop/a.txt]\nrow=2\ncol=3\n[12345678]\nrow=0\ncol=0\n[/home/a/Desktop/b]\nrow=1\n";
    // A place is (col, row) of a section naming an absolute path; the bare number section and the
    // one without col are dropped.
    EXPECT_EQ(parseXfdesktopIcons(rc), (std::vector<StoredIconPlace>{{"/home/a/Desktop/a.txt", 3, 2}}));
}

TEST(DesktopShellFormats, ReadsToolOutput) {
    EXPECT_EQ(parseIconPositionMetadata("64,100"), (Point{64, 100}));
    EXPECT_EQ(parseIconPositionMetadata("-5, 7"), (Point{-5, 7}));
    // Only exactly two comma-separated integers parse, with a space allowed after the comma.
    for (const char* bad : {"", "64", "64,", "a,b", "1,2,3"})
        EXPECT_EQ(parseIconPositionMetadata(bad), std::nullopt) << bad;

    EXPECT_EQ(parseGsettingsBoolean("true\n"), true);
    EXPECT_EQ(parseGsettingsBoolean("false\n"), false);
    // Only bare true or false parse; a quoted value does not.
    EXPECT_EQ(parseGsettingsBoolean("'false'\n"), std::nullopt);

    const struct {
        const char* output;
        std::optional<bool> shows;
    } layouts[] = {{"'true::false'\n", true}, {"'false::false'\n", false}, {"'false::true'\n", true},
                   {"true::true", true},      {"'false'\n", std::nullopt}, {"'yes::no'", std::nullopt}};
    for (const auto& c : layouts) EXPECT_EQ(nemoLayoutShowsIcons(c.output), c.shows) << c.output;

    EXPECT_EQ(parseInteger("0\n"), 0);
    EXPECT_EQ(parseInteger(" 2 "), 2);
    EXPECT_EQ(parseInteger("2x"), std::nullopt);
    EXPECT_EQ(parseInteger(""), std::nullopt);
}

TEST(DesktopShellFormats, FindsThePcmanfmProfile) {
    const struct {
        Arguments arguments;
        std::string profile;
    } cases[] = {
        {{"--desktop"}, "default"},
        {{"--desktop", "--profile", "lxde"}, "lxde"},
        {{"--profile=LXDE-pi", "--desktop"}, "LXDE-pi"},
        {{"-p", "work", "--desktop"}, "work"},
        {{"-pwork"}, "work"},
        {{"--profile", "../../etc"}, "default"},  // would leave pcmanfm's configuration folder
        {{"--profile"}, "default"},
        {{"--", "--profile", "x"}, "default"},
    };
    // The profile is taken from "--profile X", "--profile=X", "-p X" or "-pX". It falls back to
    // default when the value is missing, holds a path or follows "--".
    for (const auto& c : cases) EXPECT_EQ(pcmanfmProfile(c.arguments), c.profile);
}

TEST(DesktopShellFormats, PlacesRelativeToTheirMonitorInPrimarySpace) {
    // The primary monitor sits right of a second one.
    const std::vector<Rect> layout = {{1280, 0, 1440, 900}, {0, 100, 1280, 800}};
    EXPECT_EQ(placeOnMonitor({120, 100}, 0, layout), (Point{120, 100}));
    // A point on monitor 1 is shifted by that monitor's origin less the primary's: 120 + 0 - 1280
    // = -1160 and 100 + 100 - 0 = 200. A missing index or an empty layout gives no point.
    EXPECT_EQ(placeOnMonitor({120, 100}, 1, layout), (Point{-1160, 200}));
    EXPECT_EQ(placeOnMonitor({120, 100}, 2, layout), std::nullopt);
    EXPECT_EQ(placeOnMonitor({1, 1}, 0, {}), std::nullopt);
}

TEST(SwitchingDesktopShell, FollowsTheFileManagerThatDrawsTheDesktop) {
    FakeWindows windows;
    std::vector<DesktopShellKind> made;
    // A stub backend that only keeps its name and a hidden flag, so the test can see which backend
    // object is asked.
    struct Named final : DesktopShell {
        explicit Named(std::string name) : name(std::move(name)) {}
        bool areDesktopIconsHidden() override { return hidden; }
        void setDesktopIconsHidden(bool value) override { hidden = value; }
        std::string backendName() const override { return name; }
        DesktopWindowIdentity desktopWindowIdentity() const override { return {}; }
        std::vector<DesktopIconPosition> desktopIconPositions() override { return {}; }
        std::string name;
        bool hidden = false;
    };
    // The factory records every kind it is asked for and names each backend after that kind.
    SwitchingDesktopShell shell(windows, [&](DesktopShellKind kind) {
        made.push_back(kind);
        return std::make_shared<Named>(rawValue(kind));
    });
    EXPECT_EQ(shell.backendName(), "none");
    EXPECT_TRUE(made.empty()) << "nothing to make while no desktop window exists";

    windows.windows = {{pcmanfmDesktop, 42}};
    EXPECT_TRUE(shell.recheck());
    EXPECT_EQ(shell.backendName(), "pcmanfm");
    shell.setDesktopIconsHidden(true);

    windows.windows.clear();  // its desktop went away: it is still the one to ask
    // recheck returns false when the kind is unchanged. The same backend keeps answering, with the
    // hidden state set earlier.
    EXPECT_FALSE(shell.recheck());
    EXPECT_EQ(shell.backendName(), "pcmanfm");
    EXPECT_TRUE(shell.areDesktopIconsHidden());

    windows.windows = {{nemoDesktop, 7}};
    EXPECT_TRUE(shell.recheck());
    EXPECT_EQ(shell.backendName(), "nemo");
    // Exactly two backends were made, one for each kind change; the pass with no windows made
    // none.
    EXPECT_EQ(made, (std::vector<DesktopShellKind>{DesktopShellKind::pcmanfm, DesktopShellKind::nemo}));
}

class PcmanfmShellTest : public ::testing::Test {
protected:
    PcmanfmShellTest() {
        std::filesystem::create_directories(folder / "Desktop");
        // The explicit length keeps the NUL-separated arguments that a C string would cut at the
        // first NUL. Pid 4242 is the pid of the desktop window the tests list.
        writeText(folder / "proc" / "4242" / "cmdline",
                  std::string("pcmanfm\0--desktop\0--profile\0work\0", 34));
    }
    std::unique_ptr<PcmanfmDesktopShell> make(std::vector<Rect> screens = {{0, 0, 1280, 800}}) {
        // Paths: the program to run, then the config, Desktop and proc roots, all inside the
        // temporary folder.
        return std::make_unique<PcmanfmDesktopShell>(
            runner, windows, monitors(std::move(screens)),
            PcmanfmDesktopShell::Paths{"pcmanfm", folder / "config", folder / "Desktop", folder / "proc"});
    }

    TempFolder folder;
    FakeRunner runner;
    FakeWindows windows;
};

TEST_F(PcmanfmShellTest, SwitchesTheDesktopOffAndOnWithItsProfile) {
    windows.windows = {{pcmanfmDesktop, 4242}};
    auto shell = make();
    EXPECT_FALSE(shell->areDesktopIconsHidden());

    shell->setDesktopIconsHidden(true);
    windows.windows.clear();
    // With no pcmanfm desktop window listed the icons count as hidden.
    EXPECT_TRUE(shell->areDesktopIconsHidden());
    shell->setDesktopIconsHidden(false);

    // Switching off runs "--desktop-off"; switching on starts pcmanfm detached with the profile
    // read earlier from pid 4242's command line, even though its window is gone.
    EXPECT_EQ(runner.calls, (std::vector<std::string>{"run pcmanfm <--desktop-off>",
                                                      "start pcmanfm <--desktop> <--profile> <work>"}));
    EXPECT_EQ(shell->desktopWindowIdentity().windowClasses, std::vector<std::string>{"pcmanfm"});
}

TEST_F(PcmanfmShellTest, StartsTheDefaultProfileWhenNoneWasSeen) {
    auto shell = make();
    // No pcmanfm desktop window has been seen, so the icons count as hidden and the profile falls
    // back to default.
    EXPECT_TRUE(shell->areDesktopIconsHidden());
    shell->setDesktopIconsHidden(false);
    EXPECT_EQ(runner.calls, std::vector<std::string>{"start pcmanfm <--desktop> <--profile> <default>"});
}

TEST_F(PcmanfmShellTest, ReadsPlacesOfExistingDesktopItemsPerMonitor) {
    windows.windows = {{pcmanfmDesktop, 4242}};
    for (const char* name : {"a.txt", "b.txt", "c d"}) writeText(folder / "Desktop" / name, "");
    writeText(folder / "config/pcmanfm/work/desktop-items-0.conf",
              "[a.txt]\nx=120\ny=100\n[gone.txt]\nx=1\ny=1\n[..]\nx=2\ny=2\n");
    writeText(folder / "config/pcmanfm/work/desktop-items-1.conf", "[b.txt]\nx=10\ny=20\n[c d]\nx=0\ny=0\n");
    writeText(folder / "config/pcmanfm/work/desktop-items-2.conf", "[c d]\nx=5\ny=5\n");  // no such monitor
    writeText(folder / "config/pcmanfm/default/desktop-items-0.conf",
              "[b.txt]\nx=9\ny=9\n");  // another profile

    auto shell = make({{0, 0, 1280, 800}, {1280, 0, 1920, 1080}});
    // Only the "work" profile is read. b.txt on monitor 1 at origin 1280 lands at 1290, 20.
    // Monitor 2 does not exist, so its file adds nothing.
    const std::vector<DesktopIconPosition> expected = {{folder / "Desktop/a.txt", 120, 100},
                                                       {folder / "Desktop/b.txt", 1290, 20},
                                                       {folder / "Desktop/c d", 1280, 0}};
    EXPECT_EQ(shell->desktopIconPositions(), expected);
}

TEST(CajaDesktopShell, SwitchesThroughGsettingsAndReadsEveryIconsMetadata) {
    TempFolder folder;
    for (const char* name : {"a.txt", "b.txt", ".hidden"}) writeText(folder / name, "");
    FakeRunner runner;
    const std::string get =
        FakeRunner::line("gsettings", {"get", "org.mate.background", "show-desktop-icons"});
    std::map<std::string, std::string> metadata = {{(folder / "a.txt").string(), "64,100"},
                                                   {(folder / "b.txt").string(), "garbage"},
                                                   {(folder / ".hidden").string(), "1,1"}};
    CajaDesktopShell shell(runner, monitors({{0, 0, 1280, 800}}), folder.path(),
                           [&](const Url& path, const std::string& attribute) -> std::optional<std::string> {
                               EXPECT_EQ(attribute, "metadata::caja-icon-position");
                               const auto found = metadata.find(path.string());
                               if (found == metadata.end()) return std::nullopt;
                               return found->second;
                           });

    EXPECT_FALSE(shell.areDesktopIconsHidden()) << "no answer counts as shown";
    runner.outputs[get] = {0, "false\n"};
    EXPECT_TRUE(shell.areDesktopIconsHidden());
    runner.outputs[get] = {0, "true\n"};
    EXPECT_FALSE(shell.areDesktopIconsHidden());
    runner.outputs[get] = {1, "false\n"};
    // Only a zero exit with a bare "false" hides. No output, "true" or a failing exit all count as
    // shown.
    EXPECT_FALSE(shell.areDesktopIconsHidden());

    runner.calls.clear();
    shell.setDesktopIconsHidden(true);
    shell.setDesktopIconsHidden(false);
    EXPECT_EQ(runner.calls, (std::vector<std::string>{
                                "run gsettings <set> <org.mate.background> <show-desktop-icons> <false>",
                                "run gsettings <set> <org.mate.background> <show-desktop-icons> <true>"}));
    // .hidden is skipped despite valid metadata, and "garbage" does not parse, so only a.txt has a
    // place.
    EXPECT_EQ(shell.desktopIconPositions(), (std::vector<DesktopIconPosition>{{folder / "a.txt", 64, 100}}));
}

TEST(NemoDesktopShell, SwitchesTheLayoutAndPlacesIconsOnTheirMonitor) {
    TempFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) writeText(folder / name, "");
    FakeRunner runner;
    const std::string get = FakeRunner::line("gsettings", {"get", "org.nemo.desktop", "desktop-layout"});
    // Metadata is keyed by file and attribute, since Nemo also reads each icon's monitor index.
    std::map<std::pair<std::string, std::string>, std::string> metadata = {
        {{(folder / "a.txt").string(), "metadata::nemo-icon-position"}, "10,20"},
        {{(folder / "b.txt").string(), "metadata::nemo-icon-position"}, "10,20"},
        {{(folder / "b.txt").string(), "metadata::monitor"}, "1"},
        {{(folder / "c.txt").string(), "metadata::nemo-icon-position"}, "10,20"},
        {{(folder / "c.txt").string(), "metadata::monitor"}, "5"},
    };
    NemoDesktopShell shell(runner, monitors({{0, 0, 1280, 800}, {1280, 0, 1024, 768}}), folder.path(),
                           [&](const Url& path, const std::string& attribute) -> std::optional<std::string> {
                               const auto found = metadata.find({path.string(), attribute});
                               if (found == metadata.end()) return std::nullopt;
                               return found->second;
                           });
    runner.outputs[get] = {0, "'false::false'\n"};
    // Hidden only when both halves of the layout are false.
    EXPECT_TRUE(shell.areDesktopIconsHidden());
    runner.outputs[get] = {0, "'true::false'\n"};
    EXPECT_FALSE(shell.areDesktopIconsHidden());

    runner.calls.clear();
    shell.setDesktopIconsHidden(true);
    shell.setDesktopIconsHidden(false);
    EXPECT_EQ(runner.calls, (std::vector<std::string>{
                                "run gsettings <set> <org.nemo.desktop> <desktop-layout> <'false::false'>",
                                "run gsettings <set> <org.nemo.desktop> <desktop-layout> <'true::false'>"}));
    auto positions = shell.desktopIconPositions();
    // Sorted by url, so the comparison does not depend on the order of the directory listing.
    std::sort(positions.begin(), positions.end(), [](const auto& a, const auto& b) { return a.url < b.url; });
    // b.txt on monitor 1 is shifted by 1280. c.txt names monitor 5, which does not exist, and
    // d.txt has no metadata, so both are dropped.
    EXPECT_EQ(positions,
              (std::vector<DesktopIconPosition>{{folder / "a.txt", 10, 20}, {folder / "b.txt", 1290, 20}}));
}

TEST(XfdesktopDesktopShell, SwitchesTheIconStyleAndReadsGridCells) {
    TempFolder folder;
    const Url desktop = folder / "Desktop";
    writeText(desktop / "a.txt", "");
    FakeRunner runner;
    XfdesktopDesktopShell shell(runner, monitors({{0, 0, 1280, 800}}), folder / "config", desktop);
    const std::string style =
        FakeRunner::line("xfconf-query", {"-c", "xfce4-desktop", "-p", "/desktop-icons/style"});

    // No output for the style property counts as shown; 0 hides and 2 shows.
    EXPECT_FALSE(shell.areDesktopIconsHidden()) << "an unset style shows file icons";
    runner.outputs[style] = {0, "0\n"};
    EXPECT_TRUE(shell.areDesktopIconsHidden());
    runner.outputs[style] = {0, "2\n"};
    EXPECT_FALSE(shell.areDesktopIconsHidden());

    runner.calls.clear();
    shell.setDesktopIconsHidden(true);
    // "-n -t int" lets xfconf-query create the property when it is not set yet.
    EXPECT_EQ(runner.calls, std::vector<std::string>{"run xfconf-query <-c> <xfce4-desktop> <-p> "
                                                     "</desktop-icons/style> <-n> <-t> <int> <-s> <0>"});

    // The file name carries the primary monitor's 1280x800. Entries for a missing file or a path
    // outside the Desktop folder yield nothing.
    writeText(folder / "config/xfce4/desktop/icons.screen0-1280x800.rc",
              "[" + (desktop / "a.txt").string() + "]\nrow=1\ncol=2\n[" + (desktop / "gone").string() +
                  "]\nrow=0\ncol=0\n[/etc/passwd]\nrow=0\ncol=0\n");
    const double cell = XfdesktopDesktopShell::cellSize(48);
    EXPECT_EQ(shell.desktopIconPositions(),
              (std::vector<DesktopIconPosition>{{desktop / "a.txt", 2 * cell, cell}}));
}

TEST(FinderDesktopShell, AsksFinderThroughOsascriptAndParsesTheReply) {
    TempFolder folder;
    const std::string osascript = (folder / "osascript").string();
    writeText(osascript, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                             (folder / "args").string() + "'\ncat '" + (folder / "reply").string() +
                             "'\nexit $(cat '" + (folder / "status").string() + "')\n");
    // Without the execute bit the real PosixProcessRunner could not run the script.
    chmod(osascript.c_str(), 0755);
    writeText(folder / "reply",
              "{{\"file:///Users/a/Desktop/report.pdf\", \"bad\"}, {{120, 100}, {1, 2}}}\n");
    writeText(folder / "status", "0");
    PosixProcessRunner runner;
    FinderDesktopShell shell(runner, {(folder / "defaults").string(), (folder / "killall").string()},
                             osascript);

    // URLs and positions pair by index; the "bad" entry is not a file URL, so it and its {1, 2}
    // are dropped.
    EXPECT_EQ(shell.desktopIconPositions(),
              (std::vector<DesktopIconPosition>{{"/Users/a/Desktop/report.pdf", 120, 100}}));
    EXPECT_EQ(
        test::readText(folder / "args"),
        "-s\ns\n-e\ntell application \"Finder\"\n-e\n    set _u to URL of every item of desktop\n-e\n"
        "    set _p to desktop position of every item of desktop\n-e\n    return {_u, _p}\n-e\nend tell\n");

    writeText(folder / "status", "1");  // refused, e.g. without the automation permission
    // A failing osascript exit gives no positions at all.
    EXPECT_TRUE(shell.desktopIconPositions().empty());
    EXPECT_EQ(shell.desktopWindowIdentity().applicationIds, std::vector<std::string>{"com.apple.finder"});
}

}  // namespace
}  // namespace zandle
