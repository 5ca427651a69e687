#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zandle {

// Runs an outside tool from an argument vector, never through a shell. A path without a slash is
// looked up in PATH. Every call blocks until the process it started has exited (except
// startDetached, which returns once the tool is on its own).
class ProcessRunner {
public:
    struct Output {
        int status = 0;
        std::string standardOutput;
    };

    virtual ~ProcessRunner() = default;
    // Standard output and standard error go to the null device. Returns the exit status, or -1
    // when the process could not be started or did not exit normally.
    virtual int run(const std::string& path, const std::vector<std::string>& arguments) = 0;
    // Standard output is collected, standard error goes to the null device. Absent when the
    // process could not be started.
    virtual std::optional<Output> runReadingOutput(const std::string& path,
                                                   const std::vector<std::string>& arguments) = 0;
    // Starts a long-running tool that outlives the caller (a desktop file manager); it is not
    // waited for and leaves no zombie behind. Returns whether it could be started.
    virtual bool startDetached(const std::string& path, const std::vector<std::string>& arguments) = 0;
};

// The POSIX runner (posix_spawn; a double fork for detached tools).
class PosixProcessRunner final : public ProcessRunner {
public:
    int run(const std::string& path, const std::vector<std::string>& arguments) override;
    std::optional<Output> runReadingOutput(const std::string& path,
                                           const std::vector<std::string>& arguments) override;
    bool startDetached(const std::string& path, const std::vector<std::string>& arguments) override;
};

}  // namespace zandle
