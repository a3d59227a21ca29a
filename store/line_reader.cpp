/*
 * Hands out a file's lines from blocks in memory, with pos_ and limit_ marking the bytes still to
 * be used. refill loads a block and sets limit_ at its first Ctrl-Z or its end; settle steps over
 * NULs and from block to block until pos_ stands on a byte that counts or the file has ended.
 * readLine joins runs of bytes across those gaps into a string, while readLineViewSlowly first
 * tries for a view into the block and falls back on readLine.
 */
#include "store/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tovik {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1A';

} // namespace

// settle calls this only when pos_ has reached limit_ and no Ctrl-Z stands there, so the old block
// is used up and its size moves bufferStart_ to the new block's offset.
bool LineReader::refill(IoError& error) {
    // Read over the block just used, whose memory is kept: no allocation, nothing cleared.
    bufferStart_ += buffer_.size();
    if (!file_.read(chunk_, buffer_, error)) {
        buffer_.clear();
        pos_ = limit_ = 0;
        return false;
    }
    chunk_ = std::min(chunk_ * 2, ChunkSize);
    pos_ = 0;
    nulKnown_ = false;
    const void* z = std::memchr(buffer_.data(), CtrlZ, buffer_.size());
    stopAtLimit_ = z != nullptr;
    limit_ = stopAtLimit_ ? static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.data())
                          : buffer_.size();
    if (buffer_.empty()) {
        ended_ = true;
    }
    return true;
}

std::size_t LineReader::findNul() {
    const void* found = std::memchr(buffer_.data() + pos_, '\0', limit_ - pos_);
    nul_ = found == nullptr
               ? limit_
               : static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
    nulKnown_ = true;
    return nul_;
}

bool LineReader::settle(bool& more, IoError& error) {
    for (;;) {
        if (ended_) {
            more = false;
            return true;
        }
        if (pos_ == limit_) {
            if (stopAtLimit_) {
                ended_ = true; // whatever follows a Ctrl-Z is never read
                stoppedAtCtrlZ_ = true;
                continue;
            }
            if (!refill(error)) {
                return false;
            }
            continue;
        }
        if (buffer_[pos_] != '\0') {
            more = true;
            return true;
        }
        ++pos_;
        ++nulsSkipped_;
    }
}

bool LineReader::restBehindCtrlZ(bool& text, std::uint64_t& bytes, IoError& error) {
    text = false;
    bytes = 0;
    if (!stoppedAtCtrlZ_) {
        return true;
    }
    const auto holdsText = [](std::string_view rest) {
        return rest.find_first_not_of(std::string_view("\x1A\0 \t\r\n", 6)) !=
               std::string_view::npos;
    };
    std::string_view rest(buffer_);
    // limit_ is the index of the Ctrl-Z, which is itself left out of the count: at index 3 in a
    // block of 10, 6 bytes remain. The min covers a second call, when the buffer is already empty.
    rest.remove_prefix(std::min(limit_ + 1, buffer_.size()));
    for (;;) {
        bytes += rest.size();
        text = text || holdsText(rest);
        // Over the block just used: nothing of the list is read after this.
        pos_ = limit_ = 0;
        if (!file_.read(ChunkSize, buffer_, error)) {
            buffer_.clear();
            return false;
        }
        if (buffer_.empty()) {
            return true;
        }
        rest = buffer_;
    }
}

bool LineReader::seek(std::uint64_t position, IoError& error) {
    if (!file_.seek(position, error)) {
        return false;
    }
    // With buffer_ emptied, the next refill adds nothing to bufferStart_, which is set to the
    // target below.
    buffer_.clear();
    pos_ = 0;
    limit_ = 0;
    nulKnown_ = false;
    stopAtLimit_ = false;
    bufferStart_ = position;
    ended_ = false;
    stoppedAtCtrlZ_ = false;
    lastLineCut_ = false;
    chunk_ = SeekChunkSize;
    return true;
}

bool LineReader::atEndSettling(IoError& error, bool& end) {
    bool more = false;
    if (!settle(more, error)) {
        return false;
    }
    end = !more;
    return true;
}

bool LineReader::readLine(std::string& line, IoError& error) {
    line.clear();
    for (;;) {
        bool more = false;
        if (!settle(more, error)) {
            return false;
        }
        if (!more) {
            lastLineCut_ = !line.empty();
            return true;
        }
        // A run of bytes up to the next NUL, Ctrl-Z or the block's end; a CR inside it
        // ends the line unless it follows a bare line feed.
        const std::size_t runEnd = nextNul();
        const char* const base = buffer_.data();
        const char* const cr =
            static_cast<const char*>(std::memchr(base + pos_, CR, runEnd - pos_));
        if (cr == nullptr) {
            line.append(base + pos_, runEnd - pos_);
            pos_ = runEnd;
            continue;
        }
        const auto at = static_cast<std::size_t>(cr - base);
        line.append(base + pos_, at - pos_);
        pos_ = at + 1;
        // Tested on the joined line, so a line feed that ended the previous run or block counts
        // too. "ab\n\rcd\r\n" gives one line, "ab\n\rcd".
        if (!line.empty() && line.back() == LF) {
            line += CR;
            continue;
        }
        // The LF may lie in the next block or behind NULs, so settle runs before the look. Where
        // the file ends right after the CR, the line is still whole and lastLineCut_ is left
        // alone.
        if (!settle(more, error)) {
            return false;
        }
        if (more && buffer_[pos_] == LF) {
            ++pos_;
        }
        return true;
    }
}

bool LineReader::readLineViewSlowly(std::string_view& line, IoError& error) {
    bool more = pos_ < limit_ && buffer_[pos_] != '\0';
    if (!more && !settle(more, error)) {
        return false;
    }
    if (more) {
        // In place when the CR ends the line (no bare line feed before it) and the byte
        // behind it, LF or not, is in this block and no NUL.
        const std::size_t runEnd = nextNul();
        const char* const base = buffer_.data();
        const char* const cr =
            static_cast<const char*>(std::memchr(base + pos_, CR, runEnd - pos_));
        if (cr != nullptr) {
            const auto at = static_cast<std::size_t>(cr - base);
            // With the CR at pos_, the byte before it belongs to the previous line's end, as at
            // the second CR of "\r\n\r\n", and is no bare line feed. A CR that is the last byte
            // before limit_ goes to readLine, since looking further may refill the block under the
            // view.
            if ((at == pos_ || base[at - 1] != LF) && at + 1 < limit_ && base[at + 1] != '\0') {
                line = std::string_view(base + pos_, at - pos_);
                pos_ = at + (base[at + 1] == LF ? 2 : 1);
                return true;
            }
        }
    }
    if (!readLine(joined_, error)) {
        return false;
    }
    line = joined_;
    return true;
}

} // namespace tovik
