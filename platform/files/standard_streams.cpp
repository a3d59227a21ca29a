#include "platform/files/standard_streams.h"

#include <cerrno>
#include <cstdio>

namespace tovik::standard {

bool Out(std::string_view text, IoError& error) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) {
        return true;
    }
    error = IoError{"write", "standard output", errno};
    return false;
}

bool FlushOut(IoError& error) {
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
