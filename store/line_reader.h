#pragma once

#include "platform/files/host_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tovik {

// Reads a text file line by line as DOS programs do: CR ends a line and takes a following
// LF with it; a bare LF is text, and so is a CR right behind it; NUL bytes are skipped;
// Ctrl-Z or the physical end ends the file. Lines are code page 437 bytes, unconverted.
// The file is read in large blocks and each line is taken as runs of plain bytes found
// with memchr, so reading costs little more than the read calls themselves.
class LineReader {
public:
    explicit LineReader(HostFile file) : file_(std::move(file)) {}

    // Whether the file has no further line. Fails only on a read error.
    bool atEnd(IoError& error, bool& end) {
        if (pos_ < limit_ && buffer_[pos_] != '\0') { // nearly always: no call
            end = false;
            return true;
        }
        return atEndSettling(error, end);
    }
    // The next line; an empty line at the end of the file.
    bool readLine(std::string& line, IoError& error);
    // The same as a view of the reader's own memory, valid until the next call: no copy
    // when the line lies whole in one block without NULs, as nearly every line does.
    bool readLineView(std::string_view& line, IoError& error) {
        // Nearly always: a CR LF ends the line inside this block, with no NUL before it.
        if (pos_ < limit_ && buffer_[pos_] != '\0') {
            const char* const base = buffer_.data();
            const std::size_t runEnd = nextNul();
            const void* const cr = std::memchr(base + pos_, '\r', runEnd - pos_);
            if (cr != nullptr) {
                const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
                if (at + 1 < limit_ && base[at + 1] == '\n' &&
                    (at == pos_ || base[at - 1] != '\n')) {
                    line = std::string_view(base + pos_, at - pos_);
                    pos_ = at + 2;
                    inPlace_ = true;
                    return true;
                }
            }
        }
        inPlace_ = false;
        return readLineViewSlowly(line, error);
    }
    // Whether the last line readLineView gave was a run of plain bytes ended by CR LF, which
    // follow the view in the reader's memory: such a line holds no CR and does not end in a
    // line feed, so it is stored as it is.
    bool lastLineInPlace() const { return inPlace_; }
    // How many NUL bytes were skipped so far.
    std::uint64_t nulsSkipped() const { return nulsSkipped_; }

    // Whether reading stopped at a Ctrl-Z that starts a line of its own (rather than ending
    // the last line read).
    bool ctrlZStartsALine() const { return stoppedAtCtrlZ_ && !lastLineCut_; }
    // After a stop at a Ctrl-Z: reads the rest of the file and says whether it holds text,
    // bytes other than Ctrl-Z, NUL, blanks and line ends, and how many bytes it has.
    bool restBehindCtrlZ(bool& text, std::uint64_t& bytes, IoError& error);

    // Where the next line starts, for a later seek(); NULs in front of it may count.
    std::uint64_t position() const { return bufferStart_ + pos_; }
    bool seek(std::uint64_t position, IoError& error);

    const HostFile& file() const { return file_; }

private:
    static constexpr std::size_t ChunkSize = 64 * 1024;
    // After a seek one record is usually wanted: read little, and more as reading goes on.
    static constexpr std::size_t SeekChunkSize = 4 * 1024;

    bool atEndSettling(IoError& error, bool& end);
    bool readLineViewSlowly(std::string_view& line, IoError& error);
    // Makes pos_ stand on a byte that counts (NULs skipped); false in `more` at the end.
    bool settle(bool& more, IoError& error);
    // Reads the next block; ended_ once the file has none.
    bool refill(IoError& error);
    // Where the next NUL at or after pos_ lies within the bytes before limit_: searched
    // once a block, unless one was found.
    std::size_t nextNul() { return nulKnown_ && nul_ >= pos_ ? nul_ : findNul(); }
    std::size_t findNul();

    HostFile file_;
    std::string buffer_;
    std::string joined_; // a line readLineView could not show in place
    std::size_t pos_ = 0;
    std::size_t limit_ = 0; // end of the bytes that count: a Ctrl-Z or the block's end
    // The next NUL at or after pos_ (limit_ for none), while nulKnown_ holds.
    std::size_t nul_ = 0;
    bool nulKnown_ = false;
    bool stopAtLimit_ = false;      // limit_ is a Ctrl-Z: nothing behind it is read
    std::uint64_t bufferStart_ = 0; // file offset of buffer_[0]
    bool ended_ = false;
    bool stoppedAtCtrlZ_ = false;   // rather than at the file's end
    bool lastLineCut_ = false;      // the last line ended at the file's end, with no line end
    std::size_t chunk_ = ChunkSize; // what the next read asks for
    bool inPlace_ = false;
    std::uint64_t nulsSkipped_ = 0;
};

} // namespace tovik
