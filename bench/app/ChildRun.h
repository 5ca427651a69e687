#pragma once

// Runs this same benchmark program again as a child with its own home folder (and no session
// bus), so that each measured run is a fresh process: what the child prints first, how long
// that took, and whether it then ended cleanly.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace zandle::bench {

struct ChildReport {
    std::string firstOutput;  // the child's first write to its standard output
    double secondsToOutput = 0;
    bool endedCleanly = false;
    bool ran = false;
};

inline ChildReport runChild(const std::string& program, std::vector<std::string> arguments,
                            const std::filesystem::path& home) {
    ChildReport report;
    int out[2];
    if (::pipe(out) != 0) return report;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("HOME=") || entry.starts_with("XDG_")) continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string programArg = program;
    std::vector<char*> argv{programArg.data()};
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return report;
    }
    report.ran = true;
    char buffer[256] = {};
    const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);  // blocks until the child reports
    report.secondsToOutput = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(out[0]);
    if (n > 0) report.firstOutput.assign(buffer, std::size_t(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    report.endedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

}  // namespace zandle::bench
