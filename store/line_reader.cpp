#include "store/line_reader.h"

#include <algorithm>

namespace tovik {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1A';

} // namespace

bool LineReader::peek(std::optional<char>& c, IoError& error) {
    for (;;) {
        if (ended_) {
            c.reset();
            return true;
        }
        if (pos_ == buffer_.size()) {
            auto chunk = file_.read(chunk_, error);
            if (!chunk) {
                return false;
            }
            chunk_ = std::min(chunk_ * 2, ChunkSize);
            bufferStart_ += buffer_.size();
            buffer_ = std::move(*chunk);
            pos_ = 0;
            if (buffer_.empty()) {
                ended_ = true;
                continue;
            }
        }
        const char next = buffer_[pos_];
        if (next == '\0') {
            take();
        } else if (next == CtrlZ) {
            ended_ = true; // whatever follows is never read
        } else {
            c = next;
            return true;
        }
    }
}

bool LineReader::seek(std::uint64_t position, IoError& error) {
    if (!file_.seek(position, error)) {
        return false;
    }
    buffer_.clear();
    pos_ = 0;
    bufferStart_ = position;
    ended_ = false;
    chunk_ = SeekChunkSize;
    return true;
}

bool LineReader::atEnd(IoError& error, bool& end) {
    std::optional<char> c;
    if (!peek(c, error)) {
        return false;
    }
    end = !c.has_value();
    return true;
}

bool LineReader::readLine(std::string& line, IoError& error) {
    line.clear();
    bool afterBareLineFeed = false;
    for (;;) {
        std::optional<char> c;
        if (!peek(c, error)) {
            return false;
        }
        if (!c) {
            return true;
        }
        take();
        if (*c == CR && !afterBareLineFeed) {
            if (!peek(c, error)) {
                return false;
            }
            if (c == LF) {
                take();
            }
            return true;
        }
        afterBareLineFeed = *c == LF;
        line += *c;
    }
}

} // namespace tovik
