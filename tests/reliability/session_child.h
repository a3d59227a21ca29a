/*
 * Forks, lets the child run a callable and send its SessionReport through the pipe as one flat run
 * of bytes, then builds a ChildEnd from those bytes and the child's wait status. The parent reads
 * the pipe to its end before it waits for the exit, since a child blocked on a full pipe could
 * never exit. The bytes carry no field names, so encode and decode must keep the same fields in
 * the same order.
 */
#pragma once

// Whole program sessions run in a child process, so that a crash, an exit or a hang there
// leaves the test itself standing, and what the child saw comes back through a pipe.
#include "session_report.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tovik::test {

namespace child_detail {

// Host byte order will do: the reader is the process this one was forked from.
inline void putInt(std::string& out, std::int64_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Moves `in` past the number only on success; with too few bytes left, both arguments stay as they
// were.
inline bool getInt(std::string_view& in, std::int64_t& value) {
    if (in.size() < sizeof value) {
        return false;
    }
    // Copied, not cast: after a string of odd length the number may be unaligned.
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}

inline bool getStrings(std::string_view& in, std::int64_t count, std::vector<std::string>& out) {
    for (std::int64_t i = 0; i < count; ++i) {
        std::int64_t size = 0;
        if (!getInt(in, size) || in.size() < static_cast<std::size_t>(size)) {
            return false;
        }
        out.emplace_back(in.substr(0, static_cast<std::size_t>(size)));
        in.remove_prefix(static_cast<std::size_t>(size));
    }
    return true;
}

// Each string follows its length and each group its count. With no flushes and the single row "ab"
// that is five numbers, a length and two characters: 5 * 8 + 8 + 2 = 50 bytes.
inline std::string encode(const SessionReport& report) {
    std::string out;
    putInt(out, report.status);
    putInt(out, report.operations);
    putInt(out, report.quitStatus);
    putInt(out, static_cast<std::int64_t>(report.flushed.size()));
    for (const auto& path : report.flushed) {
        putInt(out, static_cast<std::int64_t>(path.size()));
        out += path;
    }
    putInt(out, static_cast<std::int64_t>(report.rows.size()));
    for (const auto& row : report.rows) {
        putInt(out, static_cast<std::int64_t>(row.size()));
        out += row;
    }
    return out;
}

// On false the report may be partly filled, so callers go by the result. Bytes left over count as
// failure too.
inline bool decode(std::string_view in, SessionReport& report) {
    std::int64_t status = 0, operations = 0, quitStatus = 0, flushed = 0, rows = 0;
    if (!getInt(in, status) || !getInt(in, operations) || !getInt(in, quitStatus) ||
        !getInt(in, flushed)) {
        return false;
    }
    report.status = static_cast<int>(status);
    report.operations = static_cast<int>(operations);
    report.quitStatus = static_cast<int>(quitStatus);
    // The row count lies behind the flushed paths, so it can be read only after them.
    if (!getStrings(in, flushed, report.flushed) || !getInt(in, rows)) {
        return false;
    }
    return getStrings(in, rows, report.rows) && in.empty();
}

} // namespace child_detail

// This status alone proves no report: a body that itself exits with 0 sends no bytes, and decode
// then fails.
inline constexpr int ChildReportedStatus = 0;
inline constexpr int ChildThrewStatus = 99;

// Runs `body` in a forked child and waits for it at most `limit`; a child still running
// then is killed. The child never returns into the test: it leaves with _exit, so the
// scratch trees it shares with the parent are not removed twice.
inline ChildEnd RunInChild(const std::function<SessionReport()>& body,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        int status = ChildReportedStatus;
        try {
            const std::string bytes = child_detail::encode(body());
            std::string_view rest = bytes;
            while (!rest.empty()) {
                const ssize_t n = ::write(fds[1], rest.data(), rest.size());
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                // Giving up keeps the status at 0, but the parent finds the bytes cut short and
                // decode refuses them.
                if (n <= 0) {
                    break;
                }
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
        } catch (...) {
            status = ChildThrewStatus;
        }
        ::_exit(status);
    }
    ::close(fds[1]);

    // One deadline covers both reading and waiting, so a child that trickles output gains no time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto remainingMs = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Never below zero, because poll takes a negative timeout as no limit.
        return static_cast<int>(std::max<std::int64_t>(0, left.count()));
    };
    ChildEnd end;
    std::string bytes;
    bool timedOut = false;
    for (;;) {
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, remainingMs());
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means every write end is closed, which is why the parent closed its own before
        // reading.
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);

    int status = 0;
    for (;;) {
        // Does not block, so a child that closed its pipe but hangs is still held to the deadline.
        // Asking before the timeout check lets a child that has just ended be judged by its
        // status.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (timedOut || remainingMs() == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            end.how = ChildEnd::How::TimedOut;
            return end;
        }
        ::usleep(200);
    }
    if (WIFSIGNALED(status)) {
        end.how = ChildEnd::How::Signalled;
        end.code = WTERMSIG(status);
        return end;
    }
    end.code = WEXITSTATUS(status);
    end.reported = end.code == ChildReportedStatus && child_detail::decode(bytes, end.report);
    return end;
}

} // namespace tovik::test
