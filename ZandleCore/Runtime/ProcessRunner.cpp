/*
 * Starts outside programs from an argument vector, without a shell. run and runReadingOutput set
 * up file actions that point the child's standard streams at the null device or a pipe, spawn
 * through posix_spawnp (which searches PATH), and wait for the exit status. startDetached instead
 * resolves the executable itself and forks twice, so the tool is reparented away from this
 * process. It learns whether exec failed through a close-on-exec pipe.
 */
#include "ZandleCore/Runtime/ProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace zandle {

namespace {

// argv for exec: the tool's path first, then its arguments, then a null pointer.
std::vector<char*> argumentVector(const std::string& path, const std::vector<std::string>& arguments) {
    // The pointers borrow the strings' buffers, so `path` and `arguments` must outlive every use
    // of the vector.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int waitForExit(pid_t pid) {
    int status = 0;
    // Retries when a signal interrupts the wait. Any other error gives -1, as does a child ended
    // by a signal.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Destroys the spawn file actions on every return path; copying is deleted so they are destroyed
// exactly once.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Spawns `path` with the given file actions; absent when it cannot be started.
std::optional<pid_t> spawn(const std::string& path, const std::vector<std::string>& arguments,
                           FileActions& actions) {
    std::vector<char*> argv = argumentVector(path, arguments);
    pid_t pid = 0;
    if (posix_spawnp(&pid, path.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    return pid;
}

// The executable a name stands for: itself when it has a slash, else the first match in PATH.
std::optional<std::string> resolveExecutable(const std::string& path) {
    if (path.find('/') != std::string::npos) return path;
    const char* searchPath = std::getenv("PATH");
    // The fallback search list when PATH is unset.
    std::string directories = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // `<=` makes a trailing colon yield one last empty entry, read as the current directory:
    // "/bin:" tries "/bin/x" and then "./x". When no colon is left, `end` is the size and `start`
    // passes it, which ends the loop.
    while (start <= directories.size()) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::string directory = directories.substr(start, end - start);
        const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + path;
        // Directories are skipped because access with X_OK also succeeds on searchable
        // directories.
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

int PosixProcessRunner::run(const std::string& path, const std::vector<std::string>& arguments) {
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    const std::optional<pid_t> pid = spawn(path, arguments, actions);
    if (!pid) return -1;
    return waitForExit(*pid);
}

std::optional<ProcessRunner::Output> PosixProcessRunner::runReadingOutput(
    const std::string& path, const std::vector<std::string>& arguments) {
    std::array<int, 2> pipeEnds{};
    // O_CLOEXEC keeps both pipe ends out of the child; dup2 gives descriptor 1 a copy without that
    // flag.
    if (pipe2(pipeEnds.data(), O_CLOEXEC) != 0) return std::nullopt;
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    const std::optional<pid_t> pid = spawn(path, arguments, actions);
    // The parent must drop its write end, or the read loop would never see end of file.
    close(pipeEnds[1]);
    if (!pid) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    Output output;
    std::array<char, 4096> buffer{};
    for (;;) {
        // Reads until every writer has closed the pipe. Interrupted reads are retried, and any
        // other error ends collection with what was read so far.
        const ssize_t count = read(pipeEnds[0], buffer.data(), buffer.size());
        if (count > 0) {
            output.standardOutput.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    // The child is reaped only after the pipe is drained, so a child blocked on a full pipe cannot
    // stall this wait.
    output.status = waitForExit(*pid);
    return output;
}

bool PosixProcessRunner::startDetached(const std::string& path, const std::vector<std::string>& arguments) {
    // Everything that allocates happens before fork: between fork and exec only async-signal-safe
    // calls are allowed in a threaded program.
    const std::optional<std::string> executable = resolveExecutable(path);
    if (!executable) return false;
    std::vector<char*> argv = argumentVector(*executable, arguments);
    std::array<int, 2> report{};  // the grandchild writes errno here when exec fails
    if (pipe2(report.data(), O_CLOEXEC) != 0) return false;

    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // The middle process exits at once, so the tool is adopted and never becomes our zombie.
        setsid();
        const pid_t grandchild = fork();
        // The middle process exits with 0 when the second fork worked and with 1 when it failed;
        // the parent sees this through waitForExit.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        // If the null device cannot be opened, the tool keeps the inherited streams.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[0], argv.data());
        // errno is saved before any other call can change it.
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    // Once the parent closes its write end, only the middle process and the grandchild hold one.
    close(report[1]);
    const bool middleExited = waitForExit(child) == 0;
    int error = 0;
    ssize_t count = 0;
    // The read ends at end of file once every write end has closed: the middle process has exited,
    // and the grandchild's copy has closed on a successful exec or on _exit. An exec failure
    // instead delivers its errno.
    do {
        count = read(report[0], &error, sizeof error);
    } while (count < 0 && errno == EINTR);
    close(report[0]);
    // Success needs both a clean exit of the middle process and an empty report.
    return middleExited && count == 0;
}

}  // namespace zandle
