#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tovik::e2e {

struct ProcessResult {
    int status = -1; // the exit status; -1 when it could not start, timed out or was killed
    std::string out;
    std::string err;
};

// Runs program (a path; no shell and no PATH search) with args and exactly the given
// environment ("NAME=value" entries), stdin on /dev/null, and collects its output. A
// process still running after timeout is killed.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace tovik::e2e
