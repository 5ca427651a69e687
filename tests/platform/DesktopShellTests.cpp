/*
 * Tests the desktop-shell layer: choosing which file manager draws the desktop from its window
 * classes, the parsers for each file manager's stored icon places and tool output, a switching
 * wrapper that follows whoever owns the desktop, and backends for pcmanfm, caja, nemo and
 * xfdesktop. The backends reach the system only through a ProcessRunner, a DesktopWindowSource, a
 * MonitorSnapshot and a DesktopIconsMemory. The fakes here record every tool command line, script
 * window changes and keep gsettings or xfconf values in a map. Hiding stores the setting found
 * before it in the memory file, and showing reads that setting back, even from a new backend
 * instance, then deletes it once the icons are back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "Platform/DesktopShell/Backends/CajaDesktopShell.h"
#include "Platform/DesktopShell/Backends/NemoDesktopShell.h"
#include "Platform/DesktopShell/Backends/PcmanfmDesktopShell.h"
#include "Platform/DesktopShell/Backends/XfdesktopDesktopShell.h"
#include "Platform/DesktopShell/DesktopEnvironment.h"
#include "Platform/DesktopShell/DesktopIconsMemory.h"
#include "Platform/DesktopShell/DesktopShellFormats.h"
#include "Platform/DesktopShell/DesktopShellKind.h"
#include "Platform/DesktopShell/ProcessExit.h"
#include "Platform/DesktopShell/SwitchingDesktopShell.h"
#include "ZandleCore/Runtime/ProcessRunner.h"
#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

using test::TempFolder;
using test::writeText;
using Arguments = std::vector<std::string>;

// Records every tool run and answers reads from a table keyed by the whole command line.
class FakeRunner final : public ProcessRunner {
public:
    // Every run succeeds; only its command line is kept, for tests to compare.
    int run(const std::string& path, const Arguments& arguments) override {
        calls.push_back("run " + line(path, arguments));
        return 0;
    }
    // A read answers only for command lines stored in outputs. Any other fails as if the tool
    // could not run, which the backends treat as no answer.
    std::optional<Output> runReadingOutput(const std::string& path, const Arguments& arguments) override {
        calls.push_back("read " + line(path, arguments));
        const auto found = outputs.find(line(path, arguments));
        if (found == outputs.end()) return std::nullopt;
        return found->second;
    }
    bool startDetached(const std::string& path, const Arguments& arguments) override {
        calls.push_back("start " + line(path, arguments));
        return true;
    }
    // Each argument is wrapped in angle brackets so that one containing spaces stays visibly one
    // argument, e.g. `gsettings <get> <org.mate.background> <show-desktop-icons>`.
    static std::string line(const std::string& path, const Arguments& arguments) {
        std::string text = path;
        for (const std::string& argument : arguments) text += " <" + argument + ">";
        return text;
    }

    std::vector<std::string> calls;
    std::map<std::string, Output> outputs;
};

// The desktop windows as a test sets them. A file manager changes its windows a moment after the
// tool that asked for it returned: `afterTool` holds that change, made only once someone waits.
class FakeWindows final : public DesktopWindowSource {
public:
    std::vector<DesktopWindowInfo> desktopWindows() override { return windows; }
    // Records the timeout asked for, applies a pending afterTool change, then lets the caller's
    // test judge the windows. std::exchange empties afterTool, so a later wait sees the windows
    // unchanged unless a test sets a new change.
    bool waitForDesktopWindows(const DesktopWindowsTest& done, std::chrono::milliseconds timeout) override {
        waits.push_back(timeout);
        if (afterTool) windows = *std::exchange(afterTool, std::nullopt);
        return done(windows);
    }
    std::vector<DesktopWindowInfo> windows;
    std::optional<std::vector<DesktopWindowInfo>> afterTool;
    std::vector<std::chrono::milliseconds> waits;
};

// gsettings and xfconf-query as far as the backends use them: one stored value per key, printed
// back as the tool prints it; an unset xfconf property answers with status 1, as the tool does.
class SettingsRunner final : public ProcessRunner {
public:
    // Every write is logged before it is parsed, so tests can prove that showing icons already
    // shown wrote nothing. A line with no recognised key fails with status 1.
    int run(const std::string& path, const Arguments& arguments) override {
        writes.push_back(FakeRunner::line(path, arguments));
        const auto key = keyOf(path, arguments);
        if (!key) return 1;
        // `gsettings set schema key value` has four arguments, with the value last.
        if (path == "gsettings" && arguments.size() == 4) values[*key] = arguments[3];
        if (path == "xfconf-query" && arguments.back() == "-r") values.erase(*key);
        // `xfconf-query -c channel -p property -n -t int -s value` has nine arguments: `-s` at
        // index 7 and the value at index 8.
        if (path == "xfconf-query" && arguments.size() == 9 && arguments[7] == "-s")
            values[*key] = arguments[8];
        return 0;
    }
    // A missing key answers status 1 with no output, the way xfconf-query answers for an unset
    // property. A stored value is printed with a trailing newline, as both tools print.
    std::optional<Output> runReadingOutput(const std::string& path, const Arguments& arguments) override {
        const auto key = keyOf(path, arguments);
        if (!key) return std::nullopt;
        const auto found = values.find(*key);
        if (found == values.end()) return Output{1, ""};
        return Output{0, found->second + "\n"};
    }
    bool startDetached(const std::string&, const Arguments&) override { return false; }

    // "<unset>" stands for a missing key, so assertions can compare it as text.
    std::string value(const std::string& key) const {
        const auto found = values.find(key);
        return found == values.end() ? "<unset>" : found->second;
    }
    // "schema key" or "channel property".
    static std::optional<std::string> keyOf(const std::string& path, const Arguments& arguments) {
        // gsettings takes the form `get|set schema key`, so the key is made from arguments 1 and
        // 2. xfconf-query takes `-c channel -p property`, so the key is made from arguments 1 and
        // 3.
        if (path == "gsettings" && arguments.size() >= 3) return arguments[1] + " " + arguments[2];
        if (path == "xfconf-query" && arguments.size() >= 4) return arguments[1] + " " + arguments[3];
        return std::nullopt;
    }

    std::map<std::string, std::string> values;
    std::vector<std::string> writes;
};

// The two strings are the parts of a window's class, and the flag marks a desktop window;
// pcmanfmFileWindow below is the same class with the flag off.
const WindowClassFacts pcmanfmDesktop{"pcmanfm", "Pcmanfm", true};
const WindowClassFacts cajaDesktop{"desktop_window", "Caja", true};
const WindowClassFacts nemoDesktop{"nemo-desktop", "Nemo-desktop", true};
const WindowClassFacts xfdesktopDesktop{"xfdesktop", "Xfdesktop", true};
// A desktop window of a program that none of the backends drives.
const WindowClassFacts otherDesktop{"plasmashell", "plasmashell", true};

// Wraps the rects in a shared snapshot. In the placement tests the first rect acts as the primary
// monitor.
std::shared_ptr<MonitorSnapshot> monitors(std::vector<Rect> rects) {
    auto snapshot = std::make_shared<MonitorSnapshot>();
    snapshot->set(std::move(rects));
    return snapshot;
}

// A backend that only answers to its name and keeps its switch as a flag.
struct NamedShell final : DesktopShell {
    // Reports no identity and no positions. The tests only check which backend was made, and that
    // the hidden flag stays inside that instance.
    explicit NamedShell(std::string name) : name(std::move(name)) {}
    bool areDesktopIconsHidden() override { return hidden; }
    void setDesktopIconsHidden(bool value) override { hidden = value; }
    std::string backendName() const override { return name; }
    DesktopWindowIdentity desktopWindowIdentity() const override { return {}; }
    std::vector<DesktopIconPosition> desktopIconPositions() override { return {}; }
    std::string name;
    bool hidden = false;
};

TEST(DesktopShellKind, ChoosesFromTheDesktopWindows) {
    using K = DesktopShellKind;
    const WindowClassFacts pcmanfmFileWindow{"pcmanfm", "Pcmanfm", false};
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
        // Zandle's own fences, desktop windows under openbox, are nobody's desktop.
        {K::pcmanfm, {{"zandle", "Zandle", true}}, K::pcmanfm},
        {K::none, {{"zandle", "Zandle", true}, pcmanfmDesktop}, K::pcmanfm},
    };
    // The cases show the rules. A recognised desktop window decides the kind. Without one, the
    // current kind stays, so a desktop that was switched off can be switched on again. A desktop
    // window of an unknown program gives none unless a recognised one is also present. Windows
    // whose class is empty or Zandle's own are skipped.
    for (const auto& c : cases)
        EXPECT_EQ(chooseDesktopShellKind(c.current, c.windows), c.expected)
            << rawValue(c.current) << " with " << c.windows.size() << " windows";
}

TEST(DesktopWindowIdentity, MatchesEitherPartOfTheClassIgnoringCase) {
    const DesktopWindowIdentity identity{{"Caja"}, {"caja"}, false};
    // A window matches the identity only when its desktop flag is set and one part of its class
    // equals one of the identity's names, ignoring case. The same window with the flag off does
    // not match.
    EXPECT_TRUE(isDesktopWindow(identity, cajaDesktop));
    EXPECT_FALSE(isDesktopWindow(identity, {"desktop_window", "Caja", false}));
    EXPECT_FALSE(isDesktopWindow(identity, pcmanfmDesktop));
    // isDesktopFileManager accepts a match on either string, ignoring case, and empty strings
    // never match.
    EXPECT_TRUE(isDesktopFileManager(identity, "caja", "Caja"));
    EXPECT_TRUE(isDesktopFileManager(identity, "", "CAJA"));
    EXPECT_FALSE(isDesktopFileManager(identity, "", ""));
    EXPECT_FALSE(isDesktopFileManager(identity, "firefox", "Firefox"));
    EXPECT_TRUE(NoDesktopShell().desktopWindowIdentity().rootIsDesktop);
}

// The expected result traces the rules. The `[*]` settings group is skipped. Groups without both x
// and y, or with a non-numeric value, are dropped. Names that are `..` or contain a slash are
// dropped too. CRLF endings and spaces around `=` or after a value are accepted, and comment lines
// are ignored. For a repeated key the last value wins (x=6), and the places keep the file's order.
TEST(DesktopShellFormats, ReadsPcmanfmPlaces) {
    const std::string conf =
        "[*]\nwallpaper_mode=color\n\n[report.pdf]\nx=120\ny=100\n\n[My Notes.txt]\ny = 44\nx = 300 \n"
        "[no-y]\nx=1\n[..]\nx=7\ny=7\n[sub/dir]\nx=8\ny=8\n[bad]\nx=abc\ny=1\n[桌面.txt]\r\nx=-3\r\ny=9\r\n"
        "# x=1\n[a=b.txt]\nx=5\nx=6\ny=5\n";
    const std::vector<StoredIconPlace> expected = {
        {"report.pdf", 120, 100}, {"My Notes.txt", 300, 44}, {"桌面.txt", -3, 9}, {"a=b.txt", 6, 5}};
    EXPECT_EQ(parsePcmanfmDesktopItems(conf), expected);
    EXPECT_TRUE(parsePcmanfmDesktopItems("").empty());
    // GLib's reader refuses a group named with brackets, and the file with it: no place is read
    // from a file GLib programs cannot read.
    EXPECT_TRUE(parsePcmanfmDesktopItems("[a.txt]\nx=1\ny=1\n[b[1].txt]\nx=2\ny=2\n").empty());

    // The icon size is read only from the [ui] group, and a size of zero counts as no size.
    EXPECT_EQ(libfmBigIconSize("[config]\nsingle_click=0\n[ui]\nbig_icon_size = 64\n"), 64);
    EXPECT_EQ(libfmBigIconSize("[config]\nbig_icon_size=64\n"), std::nullopt);
    EXPECT_EQ(libfmBigIconSize("[ui]\nbig_icon_size=0\n"), std::nullopt);
}

TEST(DesktopShellFormats, ReadsXfdesktopCells) {
    // Groups are paths, brackets in file names included.
    const std::string rc =
        "[/home/a/Desktop/a.txt]\nrow=2\ncol=3\n[12345678]\nrow=0\ncol=0\n[/home/a/Desktop/b]\nrow=1\n"
        "[/home/a/Desktop/shot [1].png]\r\nrow=4\r\ncol=0\r\n";
    // Groups are full file paths, and row becomes y while col becomes x: row=2, col=3 gives (3,
    // 2). A group that is not a path, such as `[12345678]`, is skipped, and so is a group missing
    // col.
    EXPECT_EQ(parseXfdesktopIcons(rc),
              (std::vector<StoredIconPlace>{{"/home/a/Desktop/a.txt", 3, 2},
                                            {"/home/a/Desktop/shot [1].png", 0, 4}}));
}

TEST(DesktopShellFormats, ReadsToolOutput) {
    // An icon position is exactly two integers separated by a comma, with an optional space after
    // it. Missing, extra or non-numeric parts give nullopt.
    EXPECT_EQ(parseIconPositionMetadata("64,100"), (Point{64, 100}));
    EXPECT_EQ(parseIconPositionMetadata("-5, 7"), (Point{-5, 7}));
    for (const char* bad : {"", "64", "64,", "a,b", "1,2,3"})
        EXPECT_EQ(parseIconPositionMetadata(bad), std::nullopt) << bad;

    // Only the bare words true and false count; a quoted word is not a gsettings boolean.
    EXPECT_EQ(parseGsettingsBoolean("true\n"), true);
    EXPECT_EQ(parseGsettingsBoolean("false\n"), false);
    EXPECT_EQ(parseGsettingsBoolean("'false'\n"), std::nullopt);

    const struct {
        const char* output;
        std::optional<bool> shows;
    } layouts[] = {{"'true::false'\n", true}, {"'false::false'\n", false}, {"'false::true'\n", true},
                   {"true::true", true},      {"'false'\n", std::nullopt}, {"'yes::no'", std::nullopt}};
    // The nemo layout is two booleans joined by `::`, with optional single quotes. Icons show when
    // either of them is true, and any other word fails the whole layout.
    for (const auto& c : layouts) EXPECT_EQ(nemoLayoutShowsIcons(c.output), c.shows) << c.output;

    // Whitespace around the number is trimmed, but trailing characters and empty input give
    // nullopt.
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
    // The profile may follow `--profile` as a separate argument or after `=`, or follow `-p`
    // separately or attached. A name with a path part, a missing value, or anything after `--`
    // falls back to "default".
    for (const auto& c : cases) EXPECT_EQ(pcmanfmProfile(c.arguments), c.profile);
}

TEST(DesktopShellFormats, PlacesRelativeToTheirMonitorInPrimarySpace) {
    // The primary monitor sits right of a second one.
    const std::vector<Rect> layout = {{1280, 0, 1440, 900}, {0, 100, 1280, 800}};
    // The point is taken relative to its monitor's top-left corner and moved into coordinates
    // whose origin is the primary monitor's corner. Monitor 1 at (0, 100), with the primary at
    // (1280, 0), gives 120 + 0 - 1280 = -1160 and 100 + 100 - 0 = 200.
    EXPECT_EQ(placeOnMonitor({120, 100}, 0, layout), (Point{120, 100}));
    EXPECT_EQ(placeOnMonitor({120, 100}, 1, layout), (Point{-1160, 200}));
    // An index past the layout, or an empty layout, has no monitor to place on.
    EXPECT_EQ(placeOnMonitor({120, 100}, 2, layout), std::nullopt);
    EXPECT_EQ(placeOnMonitor({1, 1}, 0, {}), std::nullopt);
}

TEST(SwitchingDesktopShell, FollowsTheFileManagerThatDrawsTheDesktop) {
    FakeWindows windows;
    std::vector<DesktopShellKind> made;
    // The factory is called only when the kind changes, so made lists each backend built, in
    // order.
    SwitchingDesktopShell shell(windows, [&](DesktopShellKind kind) {
        made.push_back(kind);
        return std::make_shared<NamedShell>(rawValue(kind));
    });
    EXPECT_EQ(shell.backendName(), "none");
    EXPECT_TRUE(made.empty()) << "nothing to make while no desktop window exists";

    windows.windows = {{pcmanfmDesktop, 42}};
    // recheck returns true only when the backend was replaced.
    EXPECT_TRUE(shell.recheck());
    EXPECT_EQ(shell.backendName(), "pcmanfm");
    // Forwarded to the NamedShell just made. Reading it back after the next recheck proves that
    // the same instance is still in use.
    shell.setDesktopIconsHidden(true);

    windows.windows.clear();  // its desktop went away: it is still the one to ask
    EXPECT_FALSE(shell.recheck());
    EXPECT_EQ(shell.backendName(), "pcmanfm");
    EXPECT_TRUE(shell.areDesktopIconsHidden());

    windows.windows = {{nemoDesktop, 7}};
    EXPECT_TRUE(shell.recheck());
    EXPECT_EQ(shell.backendName(), "nemo");
    EXPECT_EQ(made, (std::vector<DesktopShellKind>{DesktopShellKind::pcmanfm, DesktopShellKind::nemo}));
}

TEST(SwitchingDesktopShell, StartsWithTheRememberedFileManagerWhileNoDesktopWindowExists) {
    using K = DesktopShellKind;
    const struct {
        K remembered;
        std::vector<DesktopWindowInfo> windows;
        std::string expected;
    } cases[] = {
        {K::caja, {}, "caja"},  // its desktop window went with the icons
        {K::pcmanfm, {}, "pcmanfm"},
        {K::none, {}, "none"},
        {K::caja, {{nemoDesktop, 7}}, "nemo"},  // another file manager draws the desktop now
        {K::pcmanfm, {{otherDesktop, 7}}, "none"},
    };
    for (const auto& c : cases) {
        FakeWindows windows;
        windows.windows = c.windows;
        // The third argument is the remembered kind, used only while no desktop window is visible.
        // A visible window overrides it, and an unsupported desktop gives none. When the factory
        // returns nullptr for none, the shell still reports "none".
        SwitchingDesktopShell shell(
            windows,
            [](DesktopShellKind kind) -> std::shared_ptr<DesktopShell> {
                if (kind == DesktopShellKind::none) return nullptr;
                return std::make_shared<NamedShell>(rawValue(kind));
            },
            c.remembered);
        EXPECT_EQ(shell.backendName(), c.expected) << rawValue(c.remembered);
    }
    // Raw names are matched case-sensitively.
    EXPECT_EQ(desktopShellKindFromRaw("caja"), K::caja);
    EXPECT_EQ(desktopShellKindFromRaw("Caja"), std::nullopt);
}

class PcmanfmDesktopShellTest : public ::testing::Test {
protected:
    PcmanfmDesktopShellTest() {
        std::filesystem::create_directories(folder / "Desktop");
        // pcmanfm's command line as /proc stores it, with NUL-separated arguments; the profile
        // "work" is read from it. The explicit length keeps the embedded NULs, which a constructor
        // taking only the pointer would stop at.
        writeText(folder / "proc" / "4242" / "cmdline",
                  std::string("pcmanfm\0--desktop\0--profile\0work\0", 34));
    }
    std::unique_ptr<PcmanfmDesktopShell> make(std::vector<Rect> screens = {{0, 0, 1280, 800}},
                                              std::optional<std::string> gtkModules = std::nullopt) {
        // Arguments, in order: the program to run, the config folder, the Desktop folder and the
        // fake /proc folder. Then come two callbacks: one waits for a process to end (it records
        // the pid and reports that it ended), the other reads pcmanfm's items from the
        // accessibility bus (it records pid and timeout, and returns accessibleItems). Last comes
        // the GTK_MODULES value the user already had.
        return std::make_unique<PcmanfmDesktopShell>(
            runner, windows, monitors(std::move(screens)), memory,
            PcmanfmDesktopShell::Paths{"pcmanfm", folder / "config", folder / "Desktop", folder / "proc",
                                       [this](std::uint32_t pid, std::chrono::milliseconds) {
                                           exitWaits.push_back(pid);
                                           return true;
                                       },
                                       [this](std::uint32_t pid, std::chrono::milliseconds timeout) {
                                           accessibleReads.push_back({pid, timeout});
                                           return accessibleItems;
                                       },
                                       std::move(gtkModules)});
    }

    TempFolder folder;
    FakeRunner runner;
    FakeWindows windows;
    // The record lives under the temporary folder, so a second make() shares it the way a
    // restarted program would.
    std::shared_ptr<DesktopIconsMemory> memory =
        std::make_shared<DesktopIconsMemory>(folder / "state/desktop-icons");
    std::vector<std::uint32_t> exitWaits;
    // What pcmanfm shows on the accessibility bus, and who asked.
    std::vector<AccessibleItem> accessibleItems;
    std::vector<std::pair<std::uint32_t, std::chrono::milliseconds>> accessibleReads;
};

TEST_F(PcmanfmDesktopShellTest, EachSwitchReturnsOnceTheDesktopHasGoneOrCome) {
    // The desktop window's pid 4242 matches the fake /proc entry, so the backend reads the profile
    // from there.
    windows.windows = {{pcmanfmDesktop, 4242}};
    auto shell = make();
    EXPECT_FALSE(shell->areDesktopIconsHidden());

    windows.afterTool = std::vector<DesktopWindowInfo>{};
    // Hiding runs `--desktop-off`, waits up to desktopGoneTimeout for the pcmanfm desktop window
    // to vanish, then waits for pid 4242 to end.
    shell->setDesktopIconsHidden(true);
    EXPECT_TRUE(shell->areDesktopIconsHidden()) << "hiding returned before the desktop window went";
    EXPECT_EQ(exitWaits, std::vector<std::uint32_t>{4242}) << "the ending instance would lose the next start";

    windows.afterTool = std::vector<DesktopWindowInfo>{{pcmanfmDesktop, 4343}};
    // Showing starts pcmanfm detached through env, with the accessibility modules and the profile
    // read earlier, then waits up to desktopBackTimeout for the window.
    shell->setDesktopIconsHidden(false);
    EXPECT_FALSE(shell->areDesktopIconsHidden()) << "showing returned before the desktop window came";

    EXPECT_EQ(runner.calls,
              (std::vector<std::string>{
                  "run pcmanfm <--desktop-off>",
                  "start env <GTK_MODULES=gail:atk-bridge> <pcmanfm> <--desktop> <--profile> <work>"}));
    EXPECT_EQ(windows.waits,
              (std::vector<std::chrono::milliseconds>{PcmanfmDesktopShell::desktopGoneTimeout,
                                                      PcmanfmDesktopShell::desktopBackTimeout}));
    EXPECT_EQ(shell->desktopWindowIdentity().windowClasses, std::vector<std::string>{"pcmanfm"});
}

TEST_F(PcmanfmDesktopShellTest, StartsTheDefaultProfileWhenNoneWasSeen) {
    // With no desktop window the icons count as hidden, and with no process to read, the profile
    // falls back to "default".
    auto shell = make();
    EXPECT_TRUE(shell->areDesktopIconsHidden());
    shell->setDesktopIconsHidden(false);
    EXPECT_EQ(runner.calls,
              std::vector<std::string>{
                  "start env <GTK_MODULES=gail:atk-bridge> <pcmanfm> <--desktop> <--profile> <default>"});
}

TEST_F(PcmanfmDesktopShellTest, BringsBackTheDesktopItHidBeforeARestart) {
    windows.windows = {{pcmanfmDesktop, 4242}};
    windows.afterTool = std::vector<DesktopWindowInfo>{};
    make()->setDesktopIconsHidden(true);
    // The record holds the backend name and the profile that was hidden, so a later start can
    // bring back that same profile.
    EXPECT_EQ(memory->recall(), (HiddenDesktopIcons{"pcmanfm", "work"}));

    // A new start sees no desktop window: hiding again has nothing to end and keeps the record.
    runner.calls.clear();
    // A new instance sharing the same memory stands in for a program restart.
    auto restarted = make();
    restarted->setDesktopIconsHidden(true);
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(memory->recall(), (HiddenDesktopIcons{"pcmanfm", "work"}));

    // Showing starts the profile that was hidden; the record goes once the desktop is back.
    windows.afterTool = std::vector<DesktopWindowInfo>{};  // it does not come at first
    // First show: pcmanfm is started but its window does not appear, so the record stays for a
    // later try.
    restarted->setDesktopIconsHidden(false);
    EXPECT_TRUE(memory->recall().has_value()) << "a desktop that did not come back can still be asked for";
    windows.afterTool = std::vector<DesktopWindowInfo>{{pcmanfmDesktop, 4343}};
    // Second show: the window appears, so the record is dropped, and the same profile was started
    // both times.
    restarted->setDesktopIconsHidden(false);
    EXPECT_EQ(runner.calls,
              (std::vector<std::string>{
                  "start env <GTK_MODULES=gail:atk-bridge> <pcmanfm> <--desktop> <--profile> <work>",
                  "start env <GTK_MODULES=gail:atk-bridge> <pcmanfm> <--desktop> <--profile> <work>"}));
    EXPECT_EQ(memory->recall(), std::nullopt);

    // Showing a desktop that is there starts nothing.
    runner.calls.clear();
    // The window is present, so showing has nothing to start.
    restarted->setDesktopIconsHidden(false);
    EXPECT_TRUE(runner.calls.empty());
}

TEST_F(PcmanfmDesktopShellTest, ReadsPlacesOfExistingDesktopItemsPerMonitor) {
    windows.windows = {{pcmanfmDesktop, 4242}};
    for (const char* name : {"a.txt", "b.txt", "c d"}) writeText(folder / "Desktop" / name, "");
    // desktop-items-N.conf holds the places for monitor N of the profile in use. gone.txt names no
    // file and `..` is unsafe, so both are dropped, and only the "work" profile is read.
    writeText(folder / "config/pcmanfm/work/desktop-items-0.conf",
              "[a.txt]\nx=120\ny=100\n[gone.txt]\nx=1\ny=1\n[..]\nx=2\ny=2\n");
    writeText(folder / "config/pcmanfm/work/desktop-items-1.conf", "[b.txt]\nx=10\ny=20\n[c d]\nx=0\ny=0\n");
    writeText(folder / "config/pcmanfm/work/desktop-items-2.conf", "[c d]\nx=5\ny=5\n");  // no such monitor
    writeText(folder / "config/pcmanfm/default/desktop-items-0.conf",
              "[b.txt]\nx=9\ny=9\n");  // another profile

    // Worked through: a.txt at (120, 100) becomes (178, 131). b.txt on the monitor at x 1280
    // becomes (10 + 1280 + 58, 20 + 31) = (1348, 51), and "c d" becomes (1338, 31).
    auto shell = make({{0, 0, 1280, 800}, {1280, 0, 1920, 1080}});
    // pcmanfm stores an item's top-left corner; its 48-pixel icon is centred 58 pixels right of it
    // and 31 below (measured on pcmanfm 1.3).
    const std::vector<DesktopIconPosition> expected = {{folder / "Desktop/a.txt", 178, 131},
                                                       {folder / "Desktop/b.txt", 1348, 51},
                                                       {folder / "Desktop/c d", 1338, 31}};
    EXPECT_EQ(shell->desktopIconPositions(), expected);

    // With 64-pixel desktop icons the image centre lies 8 pixels lower (measured alike).
    writeText(folder / "config/libfm/libfm.conf", "[config]\nsingle_click=0\n[ui]\nbig_icon_size=64\n");
    EXPECT_EQ(shell->desktopIconPositions().front(),
              (DesktopIconPosition{folder / "Desktop/a.txt", 178, 139}));
}

TEST_F(PcmanfmDesktopShellTest, StartsTheDesktopWithTheAccessibilityBridgeBesideTheUsersModules) {
    // The user's own modules come first, and the bridge modules are appended after them.
    auto shell = make({{0, 0, 1280, 800}}, "canberra-gtk-module");
    shell->setDesktopIconsHidden(false);
    EXPECT_EQ(runner.calls,
              std::vector<std::string>{"start env <GTK_MODULES=canberra-gtk-module:gail:atk-bridge> "
                                       "<pcmanfm> <--desktop> <--profile> <default>"});
}

TEST_F(PcmanfmDesktopShellTest, ReadsEveryIconFromTheAccessibilityBusAndStoredPlacesForTheRest) {
    windows.windows = {{pcmanfmDesktop, 4242}};
    for (const char* name : {"auto.txt", "moved.txt", "hidden-from-bus.txt"})
        writeText(folder / "Desktop" / name, "");
    writeText(folder / "Desktop/launch.desktop",
              "[Desktop Entry]\nType=Application\nName=Launch Me\nExec=true\n");
    writeText(folder / "config/pcmanfm/work/desktop-items-0.conf",
              "[*]\nwallpaper_mode=color\n[moved.txt]\nx=120\ny=100\n[hidden-from-bus.txt]\nx=400\ny=300\n");
    // The primary monitor lies right of another; the bus reports root-window pixels.
    auto shell = make({{1280, 0, 1280, 800}, {0, 0, 1280, 800}});

    // Not on the bus (started by someone else without the bridge): the stored places alone.
    const std::vector<DesktopIconPosition> stored = {{folder / "Desktop/moved.txt", 178, 131},
                                                     {folder / "Desktop/hidden-from-bus.txt", 458, 331}};
    // accessibleItems is still empty, so the bus shows nothing and only the stored places count.
    EXPECT_EQ(shell->desktopIconPositions(), stored);

    // Bus items are matched to Desktop files by label. Trash names no file, and the launcher is
    // found by its Name. hidden-from-bus.txt keeps its stored place because the bus does not show
    // it.
    accessibleItems = {{"Trash", "unknown", {1282, 2, 82, 80}},
                       {"auto.txt", "unknown", {1282, 108, 90, 80}},
                       {"Launch Me", "unknown", {1282, 214, 105, 80}},
                       // Moved by hand: the bus and the stored place agree.
                       {"moved.txt", "unknown", {1280 + 120, 100, 98, 80}}};
    const std::vector<DesktopIconPosition> expected = {{folder / "Desktop/auto.txt", 60, 139},
                                                       {folder / "Desktop/launch.desktop", 60, 245},
                                                       {folder / "Desktop/moved.txt", 178, 131},
                                                       {folder / "Desktop/hidden-from-bus.txt", 458, 331}};
    EXPECT_EQ(shell->desktopIconPositions(), expected);
    // Each desktopIconPositions call asks the bus once, so two calls give two reads.
    ASSERT_EQ(accessibleReads.size(), 2u);
    EXPECT_EQ(accessibleReads.back(),
              std::make_pair(std::uint32_t{4242}, PcmanfmDesktopShell::accessibleItemsTimeout))
        << "the bus must be asked for the process that draws the desktop";

    // With 64-pixel icons both sources move the centre alike.
    writeText(folder / "config/libfm/libfm.conf", "[ui]\nbig_icon_size=64\n");
    // At 64 pixels the offset below the corner grows by 8, on the bus and in the stored places
    // alike: 108 + 39 = 147, and 300 + 39 = 339.
    const auto larger = shell->desktopIconPositions();
    ASSERT_EQ(larger.size(), 4u);
    EXPECT_EQ(larger[0], (DesktopIconPosition{folder / "Desktop/auto.txt", 60, 147}));
    EXPECT_EQ(larger[3], (DesktopIconPosition{folder / "Desktop/hidden-from-bus.txt", 458, 339}));
}

TEST(CajaDesktopShell, ReadsTheSwitchAndEveryIconsMetadata) {
    TempFolder folder;
    for (const char* name : {"a.txt", "b.txt", ".hidden"}) writeText(folder / name, "");
    FakeRunner runner;
    const std::string get =
        FakeRunner::line("gsettings", {"get", "org.mate.background", "show-desktop-icons"});
    std::map<std::string, std::string> metadata = {{(folder / "a.txt").string(), "64,100"},
                                                   {(folder / "b.txt").string(), "garbage"},
                                                   {(folder / ".hidden").string(), "1,1"}};
    // The switch is read from gsettings. Icon places come from each Desktop file's
    // caja-icon-position metadata, through the reader passed last.
    CajaDesktopShell shell(runner, monitors({{0, 0, 1280, 800}}),
                           std::make_shared<DesktopIconsMemory>(folder / "state"), folder.path(),
                           [&](const Path& path, const std::string& attribute) -> std::optional<std::string> {
                               EXPECT_EQ(attribute, "metadata::caja-icon-position");
                               const auto found = metadata.find(path.string());
                               if (found == metadata.end()) return std::nullopt;
                               return found->second;
                           });

    // A failed read, or one with a non-zero status, counts as shown; the icons count as hidden
    // only for a successful `false`.
    EXPECT_FALSE(shell.areDesktopIconsHidden()) << "no answer counts as shown";
    runner.outputs[get] = {0, "false\n"};
    EXPECT_TRUE(shell.areDesktopIconsHidden());
    runner.outputs[get] = {0, "true\n"};
    EXPECT_FALSE(shell.areDesktopIconsHidden());
    runner.outputs[get] = {1, "false\n"};
    EXPECT_FALSE(shell.areDesktopIconsHidden());

    // The stored top-left corner of a 48-pixel icon image, as the image's centre.
    EXPECT_EQ(shell.desktopIconPositions(), (std::vector<DesktopIconPosition>{{folder / "a.txt", 88, 124}}));
    // At the zoom level "large" caja draws 72-pixel icons and their places at 1.5 times the stored
    // ones: (400, 300) showed an icon image centred at (636, 486).
    metadata[(folder / "a.txt").string()] = "400,300";
    runner.outputs[FakeRunner::line("gsettings", {"get", "org.mate.caja.icon-view", "default-zoom-level"})] =
        {0, "'large'\n"};
    // Scaled first, then centred on the 72-pixel image: (400 * 1.5 + 36, 300 * 1.5 + 36) = (636,
    // 486).
    EXPECT_EQ(shell.desktopIconPositions(), (std::vector<DesktopIconPosition>{{folder / "a.txt", 636, 486}}));
    for (const char* level : {"'smallest'", "'standard'", "'largest'"})
        EXPECT_TRUE(cajaZoomScale(level)) << level;
    EXPECT_EQ(cajaZoomScale("'huge'"), std::nullopt);
}

TEST(NemoDesktopShell, ReadsTheLayoutAndPlacesIconsOnTheirMonitor) {
    TempFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) writeText(folder / name, "");
    FakeRunner runner;
    const std::string get = FakeRunner::line("gsettings", {"get", "org.nemo.desktop", "desktop-layout"});
    std::map<std::pair<std::string, std::string>, std::string> metadata = {
        {{(folder / "a.txt").string(), "metadata::nemo-icon-position"}, "10,20"},
        {{(folder / "b.txt").string(), "metadata::nemo-icon-position"}, "10,20"},
        {{(folder / "b.txt").string(), "metadata::monitor"}, "1"},
        {{(folder / "c.txt").string(), "metadata::nemo-icon-position"}, "10,20"},
        {{(folder / "c.txt").string(), "metadata::monitor"}, "5"},
    };
    // Places come from nemo-icon-position, and the monitor from the monitor attribute. a.txt has
    // no monitor attribute and lands on monitor 0. c.txt names monitor 5, which does not exist, so
    // it is dropped, and d.txt has no position at all.
    NemoDesktopShell shell(runner, monitors({{0, 0, 1280, 800}, {1280, 0, 1024, 768}}),
                           std::make_shared<DesktopIconsMemory>(folder / "state"), folder.path(),
                           [&](const Path& path, const std::string& attribute) -> std::optional<std::string> {
                               const auto found = metadata.find({path.string(), attribute});
                               if (found == metadata.end()) return std::nullopt;
                               return found->second;
                           });
    // 'false::false' shows icons on neither monitor, so they count as hidden.
    runner.outputs[get] = {0, "'false::false'\n"};
    EXPECT_TRUE(shell.areDesktopIconsHidden());
    runner.outputs[get] = {0, "'true::false'\n"};
    EXPECT_FALSE(shell.areDesktopIconsHidden());

    auto positions = shell.desktopIconPositions();
    // Sorted first, because directory listing order is not fixed. Worked through: a.txt gives (10
    // + 24, 20 + 24) = (34, 44), and b.txt on the monitor at x 1280 gives (1314, 44).
    std::sort(positions.begin(), positions.end(), [](const auto& a, const auto& b) { return a.url < b.url; });
    EXPECT_EQ(positions,
              (std::vector<DesktopIconPosition>{{folder / "a.txt", 34, 44}, {folder / "b.txt", 1314, 44}}));
}

TEST(XfdesktopDesktopShell, ReadsAndSwitchesTheIconStyle) {
    TempFolder folder;
    const Path desktop = folder / "Desktop";
    writeText(desktop / "a.txt", "");
    FakeRunner runner;
    XfdesktopDesktopShell shell(runner, monitors({{0, 0, 1280, 800}}),
                                std::make_shared<DesktopIconsMemory>(folder / "state"), folder / "config",
                                desktop);
    const std::string style =
        FakeRunner::line("xfconf-query", {"-c", "xfce4-desktop", "-p", "/desktop-icons/style"});

    // The style is an xfconf integer: 0 is hidden, 2 is shown, and an unset property counts as
    // shown.
    EXPECT_FALSE(shell.areDesktopIconsHidden()) << "an unset style shows file icons";
    runner.outputs[style] = {0, "0\n"};
    EXPECT_TRUE(shell.areDesktopIconsHidden());
    runner.outputs[style] = {0, "2\n"};
    EXPECT_FALSE(shell.areDesktopIconsHidden());

    shell.setDesktopIconsHidden(true);
    EXPECT_EQ(runner.calls.back(),
              "run xfconf-query <-c> <xfce4-desktop> <-p> </desktop-icons/style> <-n> <-t> "
              "<int> <-s> <0>")
        << "the property is made when it does not exist yet";
}

TEST(XfdesktopDesktopShell, ReadsTheIconFileInUseAndPlacesIconsWhereXfdesktopDrawsThem) {
    TempFolder folder;
    const Path desktop = folder / "Desktop";
    const Path icons = folder / "config/xfce4/desktop";
    for (const char* name : {"a.txt", "b.txt"}) writeText(desktop / name, "");
    FakeRunner runner;
    XfdesktopDesktopShell shell(runner, monitors({{0, 0, 1280, 800}}),
                                std::make_shared<DesktopIconsMemory>(folder / "state"), folder / "config",
                                desktop);
    // Builds one xfdesktop rc group: the file's full path with its row and col keys.
    const auto entry = [&](const char* name, int row, int column) {
        return "[" + (desktop / name).string() + "]\nrow=" + std::to_string(row) +
               "\ncol=" + std::to_string(column) + "\n";
    };
    // On a 1280 x 800 screen xfdesktop 4.18 names its file after the work area less its margins,
    // keeps a link to it, and leaves files of other screen sizes behind.
    writeText(icons / "icons.screen0-1264x784.rc",
              "[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n" + entry("a.txt", 0, 0) +
                  entry("b.txt", 6, 1) + entry("gone", 0, 1) + "[/etc/passwd]\nrow=1\ncol=1\n");
    // A file for another screen size, holding a different cell for a.txt. It must not be read
    // while the link points elsewhere.
    writeText(icons / "icons.screen0-1008x752.rc", entry("a.txt", 3, 3));
    // The link names the file in use. Entries for missing files, or for paths outside the Desktop
    // folder, give no position.
    std::filesystem::create_symlink(icons / "icons.screen0-1264x784.rc", icons / "icons.screen.latest.rc");

    // Centres of the icon images in a screenshot of xfdesktop with these cells (icon size 48).
    const std::map<Path, Point> drawn = {{desktop / "a.txt", {71, 47.5}}, {desktop / "b.txt", {174, 708.5}}};
    // A position passes when it lies within 4 pixels of the measured centre on both axes.
    const auto expectDrawnPlaces = [&](const std::vector<DesktopIconPosition>& positions) {
        ASSERT_EQ(positions.size(), drawn.size());
        for (const DesktopIconPosition& position : positions) {
            SCOPED_TRACE(position.url.string());
            ASSERT_EQ(drawn.count(position.url), 1u);
            EXPECT_NEAR(position.x, drawn.at(position.url).x, 4);
            EXPECT_NEAR(position.y, drawn.at(position.url).y, 4);
        }
    };
    expectDrawnPlaces(shell.desktopIconPositions());

    // Without the link the newest file counts.
    std::filesystem::remove(icons / "icons.screen.latest.rc");
    // Modification times are set explicitly, because both files were written moments apart and
    // their order would otherwise be left to chance.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(icons / "icons.screen0-1008x752.rc", now - std::chrono::hours(1));
    std::filesystem::last_write_time(icons / "icons.screen0-1264x784.rc", now);
    expectDrawnPlaces(shell.desktopIconPositions());
}

TEST(DesktopShellFormats, XfdesktopGridMatchesWhereXfdesktopDrawsIcons) {
    // Icon image centres measured in screenshots of xfdesktop 4.18, on screens whose work area
    // less margins is given; each within 8 pixels, the margin by which a drawn rectangle is grown
    // when it collects icons.
    const struct {
        int iconSize;
        Size workArea;
        double column, row, x, y;
    } drawn[] = {
        {48, {1264, 784}, 0, 0, 71, 47.5},       {48, {1264, 784}, 2, 0, 277, 47.5},
        {48, {1264, 784}, 0, 6, 71, 708.5},      {48, {1008, 752}, 3, 0, 400, 46.5},
        {48, {1008, 752}, 0, 6, 70, 677.5},      {48, {1264, 1008}, 0, 8, 71, 930.5},
        {48, {1136, 848}, 6, 0, 743, 49.5},      {48, {1136, 848}, 0, 7, 70, 771.5},
        {48, {1424, 884}, 6, 7, 719, 810.5},     {48, {784, 584}, 6, 4, 729, 510.5},
        {48, {1584, 1184}, 4, 10, 486, 1109.5},  {32, {1264, 784}, 0, 9, 56.5, 731.5},
        {64, {1264, 784}, 2, 4, 360.5, 688.5},   {64, {1264, 1008}, 7, 6, 1053.5, 910.5},
        {64, {784, 584}, 4, 3, 715.5, 487.5},    {96, {1264, 784}, 3, 2, 743.5, 642.5},
        {96, {1264, 1008}, 5, 4, 1164.5, 867.5},
    };
    for (const auto& c : drawn) {
        // The grid is built from the icon size and the work area read from the rc file's name,
        // then asked for one cell's image centre.
        const Point centre = xfdesktopGrid(c.iconSize, c.workArea).centre(c.column, c.row);
        const std::string where = std::to_string(c.iconSize) + " px on " +
                                  std::to_string(int(c.workArea.width)) + "x" +
                                  std::to_string(int(c.workArea.height));
        EXPECT_NEAR(centre.x, c.x, 8) << where << ", column " << c.column;
        EXPECT_NEAR(centre.y, c.y, 8) << where << ", row " << c.row;
    }
    // Only `icons.screen0-WxH.rc` with both sizes positive is accepted. The link's name, a missing
    // or zero size, a trailing suffix and another screen number all give nullopt.
    EXPECT_EQ(xfdesktopWorkAreaFromFileName("icons.screen0-1264x784.rc"), (Size{1264, 784}));
    for (const char* other : {"icons.screen.latest.rc", "icons.screen0-1264x.rc", "icons.screen0-0x784.rc",
                              "icons.screen0-1264x784.rc~", "icons.screen1-1264x784.rc"})
        EXPECT_EQ(xfdesktopWorkAreaFromFileName(other), std::nullopt) << other;
}

using SettingShellMaker =
    std::function<std::unique_ptr<DesktopShell>(ProcessRunner&, std::shared_ptr<DesktopIconsMemory>)>;

// Keys in the form SettingsRunner's keyOf builds: "schema key" for gsettings, "channel property"
// for xfconf.
const std::string cajaKey = "org.mate.background show-desktop-icons";
const std::string nemoKey = "org.nemo.desktop desktop-layout";
const std::string xfdesktopKey = "xfce4-desktop /desktop-icons/style";

// These tests only exercise the icon setting, so monitors are empty, the paths lead nowhere and
// the metadata reader answers nothing.
SettingShellMaker cajaMaker() {
    return [](ProcessRunner& runner, std::shared_ptr<DesktopIconsMemory> memory) {
        return std::make_unique<CajaDesktopShell>(
            runner, monitors({}), std::move(memory), "/nowhere",
            [](const Path&, const std::string&) { return std::nullopt; });
    };
}
SettingShellMaker nemoMaker() {
    return [](ProcessRunner& runner, std::shared_ptr<DesktopIconsMemory> memory) {
        return std::make_unique<NemoDesktopShell>(
            runner, monitors({}), std::move(memory), "/nowhere",
            [](const Path&, const std::string&) { return std::nullopt; });
    };
}
SettingShellMaker xfdesktopMaker() {
    return [](ProcessRunner& runner, std::shared_ptr<DesktopIconsMemory> memory) {
        return std::make_unique<XfdesktopDesktopShell>(runner, monitors({}), std::move(memory), "/nowhere",
                                                       "/nowhere");
    };
}

TEST(ProcessExit, WaitsForTheProcessToEndOrTheTimeToPass) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // lives until the pipe is closed
        // The child closes its copy of the write end; otherwise that copy would keep the pipe open
        // and its read would never see end of file.
        close(pipeEnds[1]);
        char byte;
        _exit(read(pipeEnds[0], &byte, 1) < 0 ? 1 : 0);
    }
    close(pipeEnds[0]);
    // The child is still blocked in read, so a 50 ms wait must time out.
    EXPECT_FALSE(waitForProcessExit(static_cast<std::uint32_t>(child), std::chrono::milliseconds(50)));
    // Closing the last write end gives the child end of file, and it exits.
    close(pipeEnds[1]);
    EXPECT_TRUE(waitForProcessExit(static_cast<std::uint32_t>(child), std::chrono::seconds(10)))
        << "an ended (not yet reaped) process counts as ended";
    int status = 0;
    // Reaping removes the process entirely, which the next check relies on.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(waitForProcessExit(static_cast<std::uint32_t>(child), std::chrono::milliseconds(0)))
        << "a process that is gone has ended";
}

// Each case hides, then a new backend instance hides and shows again. Showing must restore exactly
// the value found before the first hide, or leave the key unset when it was unset.
TEST(DesktopIconSettings, ShowingPutsBackExactlyTheValueFoundBeforeHidingEvenAfterARestart) {
    const struct {
        const char* name;
        SettingShellMaker make;
        std::string key;
        std::optional<std::string> before;  // absent: unset
        std::string hidden;
    } cases[] = {
        {"caja", cajaMaker(), cajaKey, "true", "false"},
        {"nemo, both monitors", nemoMaker(), nemoKey, "'true::true'", "'false::false'"},
        {"nemo, second monitor only", nemoMaker(), nemoKey, "'false::true'", "'false::false'"},
        {"xfdesktop, application icons", xfdesktopMaker(), xfdesktopKey, "1", "0"},
        {"xfdesktop, file icons", xfdesktopMaker(), xfdesktopKey, "2", "0"},
        {"xfdesktop, never set", xfdesktopMaker(), xfdesktopKey, std::nullopt, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SettingsRunner runner;
        if (c.before) runner.values[c.key] = *c.before;
        auto memory = std::make_shared<DesktopIconsMemory>(folder / "state/desktop-icons");

        auto shell = c.make(runner, memory);
        EXPECT_FALSE(shell->areDesktopIconsHidden());
        shell->setDesktopIconsHidden(true);
        EXPECT_EQ(runner.value(c.key), c.hidden);
        EXPECT_TRUE(shell->areDesktopIconsHidden());
        // The record pairs the backend's name with the value found before hiding.
        EXPECT_EQ(memory->recall(), (HiddenDesktopIcons{shell->backendName(), c.before.value_or("")}));

        // Killed while hidden; the next start hides again (the icons are still off) and shows them on quit.
        shell.reset();
        // A new memory object on the same path proves that the record is read from the file, not
        // kept in memory.
        auto restarted = c.make(runner, std::make_shared<DesktopIconsMemory>(memory->path()));
        // Hiding again while the icons are already off must keep the first record, not replace it
        // with the hidden value.
        restarted->setDesktopIconsHidden(true);
        restarted->setDesktopIconsHidden(false);
        EXPECT_FALSE(restarted->areDesktopIconsHidden());
        if (c.before) {
            EXPECT_EQ(runner.value(c.key), *c.before);
        } else {
            EXPECT_EQ(runner.values.count(c.key), 0u) << "an unset value is unset again";
        }
        EXPECT_EQ(memory->recall(), std::nullopt) << "the record outlived the icons coming back";
    }
}

TEST(DesktopIconSettings, ShowingLeavesShownIconsAloneAndFallsBackWithoutAUsableRecord) {
    const struct {
        const char* name;
        SettingShellMaker make;
        std::string key;
        std::string now;
        std::optional<HiddenDesktopIcons> record;
        std::string shown;
    } cases[] = {
        {"nemo already shown", nemoMaker(), nemoKey, "'true::true'", std::nullopt, "'true::true'"},
        {"xfdesktop already shown", xfdesktopMaker(), xfdesktopKey, "1", HiddenDesktopIcons{"xfdesktop", "2"},
         "1"},
        {"caja without a record", cajaMaker(), cajaKey, "false", std::nullopt, "true"},
        {"nemo without a record", nemoMaker(), nemoKey, "'false::false'", std::nullopt, "'true::false'"},
        {"nemo, another backend's record", nemoMaker(), nemoKey, "'false::false'",
         HiddenDesktopIcons{"xfdesktop", "1"}, "'true::false'"},
        {"nemo, a record that is no layout", nemoMaker(), nemoKey, "'false::false'",
         HiddenDesktopIcons{"nemo", "'true::false' --help"}, "'true::false'"},
        {"nemo, a record that shows nothing", nemoMaker(), nemoKey, "'false::false'",
         HiddenDesktopIcons{"nemo", "'false::false'"}, "'true::false'"},
        {"nemo, a record without quotes", nemoMaker(), nemoKey, "'false::false'",
         HiddenDesktopIcons{"nemo", "true::true"}, "'true::true'"},
        {"xfdesktop without a record", xfdesktopMaker(), xfdesktopKey, "0", std::nullopt, "2"},
        {"xfdesktop, a record of no icons", xfdesktopMaker(), xfdesktopKey, "0",
         HiddenDesktopIcons{"xfdesktop", "0"}, "2"},
    };
    // Already shown icons get no write. With no usable record, showing falls back to a default:
    // true for caja, the first monitor only for nemo, and file icons (2) for xfdesktop. A usable
    // record must belong to this backend, be a valid value and actually show icons. A record
    // without quotes is accepted and written back quoted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SettingsRunner runner;
        runner.values[c.key] = c.now;
        auto memory = std::make_shared<DesktopIconsMemory>(folder / "state/desktop-icons");
        if (c.record) {
            ASSERT_TRUE(memory->remember(*c.record));
        }
        c.make(runner, memory)->setDesktopIconsHidden(false);
        EXPECT_EQ(runner.value(c.key), c.shown);
        // When the value is unchanged, no write may have happened at all, not even one that set
        // the same value.
        if (c.now == c.shown) {
            EXPECT_TRUE(runner.writes.empty()) << "showing shown icons wrote " << runner.writes.front();
        }
    }
}

TEST(DesktopIconsMemory, KeepsOneRecordInItsOwnFile) {
    TempFolder folder;
    DesktopIconsMemory memory(folder / "state/Zandle/desktop-icons");
    EXPECT_EQ(memory.recall(), std::nullopt);
    // remember creates the missing parent folders of its file.
    EXPECT_TRUE(memory.remember({"nemo", "'true::true'"}));
    EXPECT_EQ(DesktopIconsMemory(memory.path()).recall(), (HiddenDesktopIcons{"nemo", "'true::true'"}));

    // forget removes the record only when it belongs to the named backend, and then it deletes the
    // file.
    memory.forget("caja");  // not caja's record
    EXPECT_TRUE(memory.recall().has_value());
    memory.forget("nemo");
    EXPECT_EQ(memory.recall(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(memory.path()));

    // Values with line breaks and empty backend names are refused, and a refused record leaves
    // nothing behind.
    EXPECT_FALSE(memory.remember({"nemo", "'true::true'\nbackend=pcmanfm"}))
        << "a line break would forge a key";
    EXPECT_FALSE(memory.remember({"", "1"}));
    EXPECT_EQ(memory.recall(), std::nullopt);

    // An empty file, a file with no backend line, or one with an unknown line all read as no
    // record.
    for (const char* unreadable : {"", "value=1\n", "backend=nemo\nsomething else\n"}) {
        writeText(memory.path(), unreadable);
        EXPECT_EQ(memory.recall(), std::nullopt) << unreadable;
    }
}

TEST(DesktopIconsMemory, LivesUnderTheStateFolder) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied, because setenv may invalidate the pointers getenv returned.
    const std::string state = savedState ? savedState : "", home = savedHome ? savedHome : "";
    setenv("HOME", "/home/u", 1);
    setenv("XDG_STATE_HOME", "/var/state", 1);
    // An absolute XDG_STATE_HOME is used as it is. A relative or missing one falls back to
    // `$HOME/.local/state`, and `Zandle/desktop-icons` is appended either way.
    EXPECT_EQ(DesktopIconsMemory::defaultPath(), Path("/var/state/Zandle/desktop-icons"));
    setenv("XDG_STATE_HOME", "relative", 1);
    EXPECT_EQ(DesktopIconsMemory::defaultPath(), Path("/home/u/.local/state/Zandle/desktop-icons"));
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DesktopIconsMemory::defaultPath(), Path("/home/u/.local/state/Zandle/desktop-icons"));
    // The environment is shared by the whole test process, so the saved values, or their absence,
    // are put back.
    savedState ? setenv("XDG_STATE_HOME", state.c_str(), 1) : unsetenv("XDG_STATE_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace zandle
