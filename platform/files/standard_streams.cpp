#include "platform/files/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace tovik::standard {
namespace {

// A pipe whose reader has gone fails the write (EPIPE) instead of ending the process
// unreported. Only check and the flags write here; the full-screen program never does.
void failOnClosedPipe() {
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    static_cast<void>(ignored);
}

} // namespace

bool Out(std::string_view text, IoError& error) {
    failOnClosedPipe();
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) {
        return true;
    }
    error = IoError{"write", "standard output", errno};
    return false;
}

bool FlushOut(IoError& error) {
    failOnClosedPipe();
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    error = IoError{"write", "standard output", errno};
    return false;
}

void Err(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace tovik::standard
