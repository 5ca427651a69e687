#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZandleCore/Desktop/DesktopIconsController.h"
#include "ZandleCore/Desktop/ProcessRunner.h"
#include "support/TempFolder.h"

namespace zandle {
namespace {

using test::readText;
using test::TempFolder;
using test::writeText;

// Stand-ins for "defaults" and "killall": each appends its name and arguments (one per line) to a
// shared log, prints a prepared output and exits with a prepared status.
class FinderTools {
public:
    FinderTools() {
        makeTool("defaults");
        makeTool("killall");
        setOutput("defaults", "", 0);
        setOutput("killall", "", 0);
    }

    void setOutput(const std::string& tool, const std::string& output, int status) {
        writeText(folder_ / (tool + ".out"), output);
        writeText(folder_ / (tool + ".status"), std::to_string(status));
    }
    DesktopIconsController::Tools tools() const {
        return {(folder_ / "defaults").string(), (folder_ / "killall").string()};
    }
    std::string log() const {
        return std::filesystem::exists(folder_ / "log") ? readText(folder_ / "log") : std::string();
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

private:
    void makeTool(const std::string& name) {
        const std::string base = (folder_ / name).string();
        writeText(base,
                  "#!/bin/sh\n"
                  "{ echo '" +
                      name + "'; for a in \"$@\"; do echo \"[$a]\"; done; } >> '" +
                      (folder_ / "log").string() + "'\n" + "cat '" + base + ".out'\n" + "exit $(cat '" +
                      base + ".status')\n");
        chmod(base.c_str(), 0755);
    }

    TempFolder folder_;
};

struct ReadCase {
    const char* name;
    std::string output;
    int status;
    bool expected;
};

class DesktopIconsReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DesktopIconsReading, AnswersTrueOnlyForZero) {
    const ReadCase& c = GetParam();
    FinderTools stand_ins;
    stand_ins.setOutput("defaults", c.output, c.status);
    PosixProcessRunner runner;
    DesktopIconsController controller(runner, stand_ins.tools());

    EXPECT_EQ(controller.areDesktopIconsHidden(), c.expected);
    EXPECT_EQ(stand_ins.log(), "defaults\n[read]\n[com.apple.finder]\n[CreateDesktop]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopIconsReading,
    ::testing::Values(ReadCase{"ZeroWithLineBreak", "0\n", 0, true}, ReadCase{"BareZero", "0", 0, true},
                      ReadCase{"ZeroInWhiteSpace", " \t0\r\n", 0, true}, ReadCase{"One", "1", 0, false},
                      ReadCase{"OneWithLineBreak", "1\n", 0, false},
                      ReadCase{"WordFalse", "false\n", 0, false}, ReadCase{"Nothing", "", 0, false},
                      ReadCase{"DoubleZero", "00\n", 0, false}, ReadCase{"UnsetKeyFails", "", 1, false},
                      ReadCase{"ZeroButFailing", "0\n", 1, false}, ReadCase{"NotUtf8", "0\xff\n", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopIconsController, MissingToolReadsAsShown) {
    TempFolder folder;
    PosixProcessRunner runner;
    DesktopIconsController controller(runner,
                                      {(folder / "no-defaults").string(), (folder / "no-killall").string()});
    EXPECT_FALSE(controller.areDesktopIconsHidden());
    // Setting is a silent no-op: no message, nothing made, and the state still reads as shown.
    ::testing::internal::CaptureStderr();
    controller.setDesktopIconsHidden(true);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_FALSE(controller.areDesktopIconsHidden());
}

struct WriteCase {
    const char* name;
    bool hidden;
    int defaultsStatus;
    const char* value;
};

class DesktopIconsWriting : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DesktopIconsWriting, WritesThePreferenceThenEndsFinder) {
    const WriteCase& c = GetParam();
    FinderTools stand_ins;
    stand_ins.setOutput("defaults", "", c.defaultsStatus);
    PosixProcessRunner runner;
    DesktopIconsController controller(runner, stand_ins.tools());

    controller.setDesktopIconsHidden(c.hidden);

    EXPECT_EQ(stand_ins.log(),
              std::string("defaults\n[write]\n[com.apple.finder]\n[CreateDesktop]\n[-bool]\n[") + c.value +
                  "]\nkillall\n[Finder]\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopIconsWriting,
                         ::testing::Values(WriteCase{"HideWritesFalse", true, 0, "false"},
                                           WriteCase{"ShowWritesTrue", false, 0, "true"},
                                           WriteCase{"FinderEndedEvenWhenWriteFails", true, 1, "false"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopIconsController, KillallRunsWhenDefaultsIsMissing) {
    FinderTools stand_ins;
    PosixProcessRunner runner;
    DesktopIconsController controller(runner, {stand_ins.path("absent-defaults"), stand_ins.tools().killall});
    controller.setDesktopIconsHidden(false);
    EXPECT_EQ(stand_ins.log(), "killall\n[Finder]\n");
}

TEST(DesktopIconsController, SettingTheSameStateTwiceRunsBothToolsTwice) {
    FinderTools stand_ins;
    PosixProcessRunner runner;
    DesktopIconsController controller(runner, stand_ins.tools());
    controller.setDesktopIconsHidden(true);
    controller.setDesktopIconsHidden(true);
    const std::string once =
        "defaults\n[write]\n[com.apple.finder]\n[CreateDesktop]\n[-bool]\n[false]\nkillall\n[Finder]\n";
    EXPECT_EQ(stand_ins.log(), once + once);
}

}  // namespace
}  // namespace zandle
