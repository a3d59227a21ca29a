#pragma once

#include "platform/host_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovik {

// Reads a text file line by line as DOS programs do: CR ends a line and takes a following
// LF with it; a bare LF is text, and so is a CR right behind it; NUL bytes are skipped;
// Ctrl-Z or the physical end ends the file. Lines are code page 437 bytes, unconverted.
class LineReader {
public:
    explicit LineReader(HostFile file) : file_(std::move(file)) {}

    // Whether the file has no further line. Fails only on a read error.
    bool atEnd(IoError& error, bool& end);
    // The next line; an empty line at the end of the file.
    bool readLine(std::string& line, IoError& error);

    // Where the next line starts, for a later seek(); NULs in front of it may count.
    std::uint64_t position() const { return bufferStart_ + pos_; }
    bool seek(std::uint64_t position, IoError& error);

    const HostFile& file() const { return file_; }

private:
    static constexpr std::size_t ChunkSize = 64 * 1024;
    // After a seek one record is usually wanted: read little, and more as reading goes on.
    static constexpr std::size_t SeekChunkSize = 4 * 1024;

    // The next byte that counts (NULs skipped), without taking it; none at the end.
    bool peek(std::optional<char>& c, IoError& error);
    void take() { ++pos_; }

    HostFile file_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::uint64_t bufferStart_ = 0; // file offset of buffer_[0]
    bool ended_ = false;
    std::size_t chunk_ = ChunkSize; // what the next read asks for
};

} // namespace tovik
