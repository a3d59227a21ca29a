// The DOS line reader on any file: the lines (copied or as views) must be what the DOS rules
// give, wherever the read chunks happen to split the file, and seeking back to a line start
// reads it again.
#include "fuzz_support.h"
#include "platform/files/host_file.h"
#include "store/line_reader.h"

#include <vector>

namespace {

using tovik::fuzz::Require;

constexpr std::size_t Chunk = 64 * 1024; // the reader's read size

// The same rules, on the whole file at once.
std::vector<std::string> ExpectedLines(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        if (c == '\x1A') {
            break;
        }
        if (c != '\0') {
            text += c;
        }
    }
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::string line;
        bool afterBareLineFeed = false;
        while (i < text.size()) {
            const char c = text[i++];
            if (c == '\r' && !afterBareLineFeed) {
                if (i < text.size() && text[i] == '\n') {
                    ++i;
                }
                break;
            }
            afterBareLineFeed = c == '\n';
            line += c;
        }
        lines.push_back(line);
    }
    return lines;
}

tovik::LineReader Open(const std::string& path) {
    tovik::IoError error;
    auto file = tovik::HostFile::open(path, tovik::HostFile::Mode::Read, error);
    Require(file.has_value(), "scratch file opens");
    return tovik::LineReader(std::move(*file));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovik::fuzz::Bytes in(data, size);
    // Now and then a long first line, of text or of NULs, so that the rest of the input
    // straddles the end of the first chunk. Such runs are slow, hence not every time.
    const std::uint8_t shift = in.byte();
    const bool padded = (shift & 7) == 1;
    std::string bytes;
    if (padded) {
        bytes.assign(Chunk - 1 - (shift >> 4), (shift & 8) ? '\0' : 'x');
    }
    bytes += in.rest();

    const std::string path = (tovik::fuzz::ScratchDir::Get() / "LINES.TXT").string();
    tovik::fuzz::WriteFile(path, bytes);

    const std::vector<std::string> expected = ExpectedLines(bytes);
    std::vector<std::string> lines;
    std::vector<std::uint64_t> starts;
    tovik::IoError error;
    tovik::LineReader reader = Open(path);
    for (;;) {
        bool end = false;
        Require(reader.atEnd(error, end), "atEnd reads");
        if (end) {
            break;
        }
        Require(lines.size() < expected.size(), "no more lines than the rules give");
        starts.push_back(reader.position());
        std::string line;
        Require(reader.readLine(line, error), "readLine reads");
        lines.push_back(std::move(line));
    }
    Require(lines == expected, "lines as the DOS rules give them");

    // The same lines as views, in place or joined.
    {
        tovik::LineReader views = Open(path);
        std::size_t k = 0;
        for (bool end = false; views.atEnd(error, end) && !end; ++k) {
            std::string_view line;
            Require(views.readLineView(line, error), "readLineView reads");
            Require(k < expected.size() && line == expected[k], "a view shows the same line");
        }
        Require(k == expected.size(), "as many views as lines");
    }
    std::string last;
    Require(reader.readLine(last, error) && last.empty(), "an empty line at the end");

    // Back to some line starts, last first, on the same reader; each seek rereads a chunk,
    // so a handful of them keeps runs fast.
    const std::size_t step = starts.size() / 8 + 1;
    for (std::size_t k = starts.size(); k-- > 0;) {
        if ((k % step != 0 && k + 1 != starts.size()) || (padded && k == 0)) {
            continue;
        }
        Require(reader.seek(starts[k], error), "seek");
        std::string line;
        Require(reader.readLine(line, error), "readLine after seek");
        Require(line == lines[k], "a line start reads the same line again");
    }
    return 0;
}
