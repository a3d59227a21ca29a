/*
 * Runs a child process and collects its output and error text through two pipes, under a time
 * limit. runProcess spawns the child on the write ends, closes its own copies of those and lets
 * drain read until both streams end or the deadline passes. Only then does it reap the child,
 * killing it first if drain gave up. Fd objects own the pipe ends, so an early return closes them
 * too.
 */
#include "e2e/subprocess.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace tovik::e2e {
namespace {

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // On self-move fd_ is already -1 when reset runs, so nothing is closed and the descriptor
        // is put back.
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

bool makePipe(Pipe& pipe) {
    std::array<int, 2> fds{};
    // With O_CLOEXEC the child's copies of the pipe ends close at exec; the dup2 copies on stdout
    // and stderr lack the flag and stay open.
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        return false;
    }
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return true;
}

// The result points into strings, which must outlive it unchanged. The null entry ends the list
// for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// Reads both pipes to their ends, or until the deadline.
bool drain(Fd& out, Fd& err, ProcessResult& result,
           std::chrono::steady_clock::time_point deadline) {
    while (out.get() >= 0 || err.get() >= 0) {
        // Recomputed on each pass, so many short reads share one deadline. Less than 1 ms rounds
        // down to 0 and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // poll skips a negative descriptor, so a stream that has ended stays in the array with
        // revents 0.
        std::array<pollfd, 2> fds = {{{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        const std::array<std::pair<Fd*, std::string*>, 2> streams = {
            {{&out, &result.out}, {&err, &result.err}}};
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                streams[i].second->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of stream or a failed read. After EINTR the stream stays open for the next
                // poll.
                streams[i].first->reset();
            }
        }
    }
    return true;
}

} // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment,
                         std::chrono::milliseconds timeout) {
    ProcessResult result;
    Pipe out;
    Pipe err;
    if (!makePipe(out) || !makePipe(err)) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = environment;
    const std::vector<char*> argvPointers = pointers(argv);
    const std::vector<char*> envpPointers = pointers(envp);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(),
                                      envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        result.err = program + ": " + std::strerror(spawned);
        return result;
    }
    // While this process holds a write end, the read end never reports its end and drain would run
    // to the deadline.
    out.write.reset();
    err.write.reset();

    const bool finished =
        drain(out.read, err.read, result, std::chrono::steady_clock::now() + timeout);
    if (!finished) {
        ::kill(pid, SIGKILL);
        result.err += "\n" + program + ": killed after " + std::to_string(timeout.count()) + " ms";
    }
    int status = 0;
    // Needed after a kill as well, or the child would stay a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (finished && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

} // namespace tovik::e2e
