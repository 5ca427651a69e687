/*
 * Tests for PosixProcessRunner. Its run method starts a program with an argument list and returns
 * the exit status, runReadingOutput also collects standard output, and startDetached starts a
 * program without waiting for it. Each test writes small /bin/sh scripts into a TempFolder and
 * checks the status, the output and the files left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ZandleCore/Runtime/ProcessRunner.h"
#include "support/TempFolder.h"

namespace zandle {
namespace {

using test::readText;
using test::TempFolder;
using test::writeText;

// Writes a script with a /bin/sh first line and marks it executable (0755), so the runner can
// execute the path directly; returns that path.
std::string makeScript(const TempFolder& folder, const std::string& name, const std::string& body) {
    const std::string path = (folder / name).string();
    writeText(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

TEST(PosixProcessRunner, ReturnsTheExitStatusOrMinusOne) {
    TempFolder folder;
    PosixProcessRunner runner;
    EXPECT_EQ(runner.run(makeScript(folder, "three", "exit 3\n"), {}), 3);
    EXPECT_EQ(runner.run(makeScript(folder, "zero", "echo noise; echo more >&2\n"), {}), 0);
    EXPECT_EQ(runner.run((folder / "missing").string(), {}), -1);
    // A script that kills itself with SIGKILL has no exit status, so run reports -1, the same
    // value as for a program that cannot be started at all.
    EXPECT_EQ(runner.run(makeScript(folder, "killed", "kill -9 $$\n"), {}), -1);
}

TEST(PosixProcessRunner, HandsArgumentsOverVerbatimWithoutAShell) {
    TempFolder folder;
    PosixProcessRunner runner;
    const std::string echo = makeScript(folder, "args", "for a in \"$@\"; do printf '<%s>' \"$a\"; done\n");
    // Each argument holds something a shell would split, expand or glob, and the empty one must
    // still arrive as an argument of its own.
    const auto output = runner.runReadingOutput(echo, {"a b", "$(touch pwned)", "'; rm -rf x", "", "*"});
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->status, 0);
    // The script wraps every argument in <>, so splitting, a lost empty argument or any expansion
    // would show in this text.
    EXPECT_EQ(output->standardOutput, "<a b><$(touch pwned)><'; rm -rf x><><*>");
    // No shell evaluated the command substitution, so the file it names was never created.
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(PosixProcessRunner, ReadsOutputOnlyFromStandardOutput) {
    TempFolder folder;
    PosixProcessRunner runner;
    const auto output =
        runner.runReadingOutput(makeScript(folder, "both", "echo out; echo err >&2; exit 4\n"), {});
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->status, 4);
    EXPECT_EQ(output->standardOutput, "out\n");
    // When the program cannot be started, runReadingOutput returns no value rather than a status.
    EXPECT_FALSE(runner.runReadingOutput((folder / "missing").string(), {}).has_value());
}

TEST(PosixProcessRunner, LooksUpBareNamesInPath) {
    PosixProcessRunner runner;
    // "printf" contains no slash, so the runner has to find it through PATH.
    const auto output = runner.runReadingOutput("printf", {"%s", "found"});
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->standardOutput, "found");
}

TEST(PosixProcessRunner, StartsDetachedToolsThatOutliveTheCall) {
    TempFolder folder;
    PosixProcessRunner runner;
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The tool blocks opening the pipe until this test reads it, so the runner cannot have waited.
    const std::string tool = makeScript(folder, "later", "echo \"$1\" > \"$2\"\n");
    ASSERT_TRUE(runner.startDetached(tool, {"with space", fifo}));
    // Reading the FIFO lets the tool's blocked write go through; "with space" arriving as one line
    // shows that the argument was not split.
    EXPECT_EQ(readText(fifo), "with space\n");
    EXPECT_FALSE(runner.startDetached((folder / "missing").string(), {}));
    // A bare name that cannot be found in PATH also makes startDetached fail.
    EXPECT_FALSE(runner.startDetached("zandle-no-such-tool", {}));
}

}  // namespace
}  // namespace zandle
