#include "platform/files/host_file.h"

// What every host's files do alike, on top of the host's own reads.
namespace tovik {

std::string IoError::message() const {
    return "Cannot " + operation + " " + path + ": " + reason();
}

std::optional<std::string> HostFile::read(std::size_t size, IoError& error) {
    std::string out;
    if (!read(size, out, error)) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> HostFile::readAll(IoError& error) {
    std::string out;
    // One allocation of the file's size, not a string doubling its way up to it: the
    // program file is megabytes.
    IoError ignored;
    out.reserve(size(ignored).value_or(0));
    std::string chunk;
    for (;;) {
        if (!read(1 << 16, chunk, error)) {
            return std::nullopt;
        }
        if (chunk.empty()) {
            return out;
        }
        out += chunk;
    }
}

bool HostFile::readAt(std::uint64_t offset, std::size_t size, std::string& out, IoError& error) {
    return seek(offset, error) && read(size, out, error);
}

} // namespace tovik
